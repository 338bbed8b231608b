// The two graphics screens: the splash, and the plot with its frame, axes, labels and curves.
#pragma once

#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

// The constant's name is the design's own (CONTRIBUTING.md).
// NOLINTBEGIN(readability-identifier-naming)
// The pause before every stroke of a curve, in milliseconds.
inline constexpr int CurveStepDelay = 14;
// NOLINTEND(readability-identifier-naming)

// The curtain sweep uncovering the caption, the prompt, a key, then graphics mode is left.
void ShowSplash(PlotSession& session, Platform& platform);
// Border, axes, frame, legend and the four value labels; fills the label texts.
void DrawPlotScreen(PlotSession& session, Platform& platform);
// The three curves, stroke by stroke, each stroke after a pause.
void DrawCurves(PlotSession& session, Platform& platform);

}  // namespace dampplot
