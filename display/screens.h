// The two graphics screens: the splash, and the plot with its frame, axes, labels and curves.
#pragma once

#include <string_view>

#include "driver/plot_session.h"
#include "platform/platform.h"

namespace dampplot {

// 14 characters, drawn at size 4 on the splash.
inline constexpr std::string_view SplashCaption = "dampplot.test/";  // placeholder: see display/
// The pause before every stroke of a curve.
inline constexpr int CurveStepDelay = 14;

void ShowSplash(PlotSession& session, Platform& platform);
void DrawPlotScreen(PlotSession& session, Platform& platform);
void DrawCurves(PlotSession& session, Platform& platform);

}  // namespace dampplot
