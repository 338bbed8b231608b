#include "driver/program_flow.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "display/sample_readout.h"
#include "driver/phase_runner.h"
#include "driver/window_title.h"
#include "texts/product_texts.h"

namespace dampplot {

void EnterGraphics(PlotSession& session, Platform& platform) {
  session.GraphDriver = 0;  // detect
  platform.graph.InitGraph(session.GraphDriver, session.GraphMode, "");
  session.GraphStatus = platform.graph.GraphResult();
  if (session.GraphStatus != 0) {
    platform.console.WriteText(kGraphError);
    platform.console.CheckIo();
    // The console keeps the bare words; standard error says why, a line for each device tried.
    std::string_view failure = platform.graph.InitFailure();
    for (;;) {
      const std::size_t end = failure.find('\n');
      platform.console.text.WriteMessage("dampplot: " + std::string(failure.substr(0, end)));
      if (end == std::string_view::npos) break;
      failure.remove_prefix(end + 1);
    }
    throw Halt(0);
  }
}

RunEnd RunProgram(Platform& platform, const RunListener& listener, std::string_view notice) {
  PlotSession session;
  std::optional<SampleReadout> readout;
  // However the run ends, the window no longer reads the session out.
  const struct ReadoutEnd {
    GraphicsDevice& graph;
    ~ReadoutEnd() { graph.SetPointerReadout(nullptr); }
  } readout_end{platform.graph};
  PhaseRunner phases(platform.console);
  const int status = phases.Run([&] {
    platform.console.ClearScreen();
    if (!notice.empty()) platform.console.text.WriteMessage(notice);
    for (const PhaseStep& step : RunSteps()) {
      if (step.phase == Phase::kEnterGraphics) {
        // The window's title: a fixed one for the splash, the run's values for the plot.
        platform.graph.SetWindowTitle(step.part == RunPart::kSplash
                                          ? std::string(kSplashWindowTitle)
                                          : PlotWindowTitle(session));
      }
      if (step.phase == Phase::kDrawCurves) {
        // The values under the pointer while the curves are drawn and after; the picture is not
        // touched.
        readout.emplace(session);
        platform.graph.SetPointerReadout(&*readout);
      }
      RunStep(step, phases, session, platform, listener);
    }
  });
  return {status, phases.Completed(), session.GraphStatus != 0};
}

}  // namespace dampplot
