#include "driver/program_flow.h"

#include <string>

#include "display/screens.h"
#include "driver/parameter_dialogue.h"
#include "numerics/sample_tables.h"
#include "platform/run_stop.h"

namespace dampplot {

void EnterGraphics(PlotSession& session, Platform& platform) {
  session.GraphDriver = 0;  // detect
  platform.graph.InitGraph(session.GraphDriver, session.GraphMode, "");
  session.GraphStatus = platform.graph.GraphResult();
  if (session.GraphStatus != 0) {
    platform.console.WriteText("Graph Error");
    platform.console.CheckIo();
    throw Halt(0);
  }
}

int RunProgram(Platform& platform) {
  PlotSession session;
  // The location a run-time error is reported at: the phase operation it happened in.
  std::string_view phase = "dampplot";
  const auto in_phase = [&phase](std::string_view name, auto&& operation) {
    phase = name;
    operation();
  };

  try {
    platform.console.ClearScreen();
    in_phase("ReadParameters", [&] { ReadParameters(session, platform); });
    in_phase("BuildSampleTables", [&] { BuildSampleTables(session); });
    in_phase("BuildIntegralTable", [&] { BuildIntegralTable(session); });
    in_phase("FindValueRange", [&] { FindValueRange(session); });

    platform.graph.SetWindowTitle(std::string(kSplashWindowTitle));
    in_phase("EnterGraphics", [&] { EnterGraphics(session, platform); });
    in_phase("ShowSplash", [&] { ShowSplash(session, platform); });

    platform.graph.SetWindowTitle(std::string(kPlotWindowTitle));
    in_phase("EnterGraphics", [&] { EnterGraphics(session, platform); });
    in_phase("DrawPlotScreen", [&] { DrawPlotScreen(session, platform); });
    in_phase("DrawCurves", [&] { DrawCurves(session, platform); });

    phase = "dampplot";
    platform.console.ReadKey();
    platform.graph.CloseGraph();
    return 0;
  } catch (const RunError& error) {
    platform.console.WriteRunError(error.Code(), phase);
    return error.Code();
  } catch (const Halt& halt) {
    return halt.Status();
  }
}

}  // namespace dampplot
