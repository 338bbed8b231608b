#include "driver/program_flow.h"

#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "display/screens.h"
#include "driver/parameter_dialogue.h"
#include "driver/phase_runner.h"
#include "driver/window_title.h"
#include "session/sample_tables.h"

namespace dampplot {

void EnterGraphics(PlotSession& session, Platform& platform) {
  session.GraphDriver = 0;  // detect
  platform.graph.InitGraph(session.GraphDriver, session.GraphMode, "");
  session.GraphStatus = platform.graph.GraphResult();
  if (session.GraphStatus != 0) {
    platform.console.WriteText("Graph Error");
    platform.console.CheckIo();
    // The console keeps the bare words; standard error says why, a line for each device tried.
    std::string_view failure = platform.graph.InitFailure();
    for (;;) {
      const std::size_t end = failure.find('\n');
      platform.console.WriteMessage("dampplot: " + std::string(failure.substr(0, end)));
      if (end == std::string_view::npos) break;
      failure.remove_prefix(end + 1);
    }
    throw Halt(0);
  }
}

int RunProgram(Platform& platform) {
  PlotSession session;
  PhaseRunner phases(platform.console);
  return phases.Run([&] {
    platform.console.ClearScreen();
    phases.Phase("ReadParameters", [&] { ReadParameters(session, platform); });
    phases.Phase("BuildSampleTables", [&] { BuildSampleTables(session); });
    phases.Phase("BuildIntegralTable", [&] { BuildIntegralTable(session); });
    phases.Phase("FindValueRange", [&] { FindValueRange(session); });

    platform.graph.SetWindowTitle(std::string(kSplashWindowTitle));
    phases.Phase("EnterGraphics", [&] { EnterGraphics(session, platform); });
    phases.Phase("ShowSplash", [&] { ShowSplash(session, platform); });

    platform.graph.SetWindowTitle(PlotWindowTitle(session));
    phases.Phase("EnterGraphics", [&] { EnterGraphics(session, platform); });
    phases.Phase("DrawPlotScreen", [&] { DrawPlotScreen(session, platform); });
    phases.Phase("DrawCurves", [&] { DrawCurves(session, platform); });

    platform.console.ReadKey();
    platform.graph.CloseGraph();
  });
}

}  // namespace dampplot
