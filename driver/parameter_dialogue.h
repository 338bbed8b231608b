// The text dialogue that fills the six parameters of a run.
#pragma once

#include <functional>

#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

// Banner, description, then IntervalStart, IntervalEnd, Amplitude, Decay, ExpShift, Frequency.
// A value that is not a number ends the run with run-time error 106. `prompt_shown`, unless
// empty, is told the index of each prompt (0 to 5) once it is on the screen, before its value is
// read.
void ReadParameters(PlotSession& session, Platform& platform,
                    const std::function<void(int index)>& prompt_shown = {});

}  // namespace dampplot
