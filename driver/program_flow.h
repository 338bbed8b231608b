// The one pass of a run, from the cleared console to the exit status.
#pragma once

#include <string_view>

#include "driver/run_steps.h"
#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

// Returns with graphics mode on, or ends the run with "Graph Error" and status 0, the reason
// in one line on standard error.
void EnterGraphics(PlotSession& session, Platform& platform);

struct RunEnd {
  int status = 0;  // the exit status
  // The run went through to its last key; a run-time error, "Graph Error" or a stop is not.
  bool normal = false;
  // No graphics screen opened: the run ended at "Graph Error".
  bool graph_error = false;
};

// Runs the program's steps (RunSteps) on `platform` and returns how it ended. A run-time error
// is reported here, with the phase it stopped in as its location. `listener` hears each phase
// begin, and each prompt of the dialogue shown. `notice`, unless empty, is a line for standard
// error once the screen is cleared (before, it would be cleared away with the rest).
RunEnd RunProgram(Platform& platform, const RunListener& listener = {},
                  std::string_view notice = {});

}  // namespace dampplot
