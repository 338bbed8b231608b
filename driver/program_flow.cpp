/*
 * Drives a run in one fixed sequence: read the parameters, compute the tables and their range,
 * show the splash, draw the plot, wait for a key. The phases share one PlotSession, each using
 * what earlier ones stored in it, so their order matters. PhaseRunner turns a RunError or Halt
 * thrown in any step into the returned status.
 */
#include "driver/program_flow.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "display/sample_readout.h"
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
  // A failed start prints its report, then leaves by exception, so a caller that gets control back
  // can draw at once.
  if (session.GraphStatus != 0) {
    platform.console.WriteText("Graph Error");
    platform.console.CheckIo();
    // The console keeps the bare words; standard error says why, a line for each device tried.
    std::string_view failure = platform.graph.InitFailure();
    // Splits at line feeds; the last piece has none, so npos makes substr take the rest and ends
    // the loop. An empty text still writes one bare "dampplot: " line.
    for (;;) {
      const std::size_t end = failure.find('\n');
      platform.console.WriteMessage("dampplot: " + std::string(failure.substr(0, end)));
      if (end == std::string_view::npos) break;
      failure.remove_prefix(end + 1);
    }
    // Status 0 as after a normal run, but the throw leaves Completed() false, which tells the two
    // apart.
    throw Halt(0);
  }
}

RunEnd RunProgram(Platform& platform, const PhaseListener& listener, std::string_view notice) {
  PlotSession session;
  std::optional<SampleReadout> readout;
  // However the run ends, the window no longer reads the session out.
  const struct ReadoutEnd {
    GraphicsDevice& graph;
    ~ReadoutEnd() { graph.SetPointerReadout(nullptr); }
  } readout_end{platform.graph};
  PhaseRunner phases(platform.console);
  const auto phase = [&](std::string_view name, auto&& operation) {
    if (listener) listener(name, session);
    phases.Phase(name, operation);
  };
  const int status = phases.Run([&] {
    platform.console.ClearScreen();
    if (!notice.empty()) platform.console.WriteMessage(notice);
    phase("ReadParameters", [&] { ReadParameters(session, platform); });
    phase("BuildSampleTables", [&] { BuildSampleTables(session); });
    phase("BuildIntegralTable", [&] { BuildIntegralTable(session); });
    phase("FindValueRange", [&] { FindValueRange(session); });

    platform.graph.SetWindowTitle(std::string(kSplashWindowTitle));
    phase("EnterGraphics", [&] { EnterGraphics(session, platform); });
    phase("ShowSplash", [&] { ShowSplash(session, platform); });

    platform.graph.SetWindowTitle(PlotWindowTitle(session));
    phase("EnterGraphics", [&] { EnterGraphics(session, platform); });
    phase("DrawPlotScreen", [&] { DrawPlotScreen(session, platform); });
    // The values under the pointer while the curves are drawn and after; the picture is not
    // touched.
    readout.emplace(session);
    platform.graph.SetPointerReadout(&*readout);
    phase("DrawCurves", [&] { DrawCurves(session, platform); });

    // Not a phase, so an error while waiting is reported at "dampplot".
    if (listener) listener("ReadKey", session);
    platform.console.ReadKey();
    platform.graph.CloseGraph();
  });
  return {status, phases.Completed()};
}

}  // namespace dampplot
