// The one pass of a run, from the cleared console to the exit status.
#pragma once

#include <functional>
#include <string_view>

#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

inline constexpr std::string_view kSplashWindowTitle =
    "dampplot: f(x)=A*exp(-a*x+b)*sin(c*x) - splash";

// Returns with graphics mode on, or ends the run with "Graph Error" and status 0, the reason
// in one line on standard error.
void EnterGraphics(PlotSession& session, Platform& platform);

// Told as each phase operation begins, and as the last key is awaited ("ReadKey"), with the
// session as the phases before have left it: the page says what is on its screen.
using PhaseListener = std::function<void(std::string_view phase, const PlotSession& session)>;

// Runs the program on `platform` and returns its exit status. A run-time error is reported here,
// with the phase it stopped in as its location.
int RunProgram(Platform& platform, const PhaseListener& listener = {});

}  // namespace dampplot
