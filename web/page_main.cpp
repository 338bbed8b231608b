// dampplot on a web page: the same run, with its console on the page's terminal and its
// graphics on the page's canvas. When the run ends the page shows the exit status, and after a
// run that drew its curves it may ask for the show, made as dampplot-png makes it.
#include <emscripten.h>

#include <exception>
#include <string>

#include "base/run_stop.h"
#include "driver/program_flow.h"
#include "numerics/real_text.h"
#include "pictures/picture_run.h"
#include "session/plot_session.h"
#include "texts/product_texts.h"
#include "web/canvas_screen.h"
#include "web/page_bridge.h"
#include "web/page_console_io.h"
#include "web/page_samples.h"

namespace {

// The six values of the plot drawn last, as the dialogue read them: the show's.
dampplot::PlotSession g_plot_values;

// What the page says of a phase: its name; for the plot the six values, and the value range
// once it is drawn.
void TellPhase(dampplot::Phase phase, const dampplot::PlotSession& session) {
  using dampplot::Phase;
  using dampplot::ShortRealText;
  using dampplot::ValuesText;
  dampplot::page::PhaseBegins(dampplot::PhaseName(phase),
                              phase == Phase::kShowSplash || phase == Phase::kReadKey);
  if (phase == Phase::kShowSplash) {
    dampplot::page::SplashShown(dampplot::kSplashPrompt);
  } else if (phase == Phase::kDrawPlotScreen) {
    g_plot_values =
        dampplot::RunValues(session.IntervalStart, session.IntervalEnd, session.Amplitude,
                            session.Decay, session.ExpShift, session.Frequency);
    dampplot::page::PlotBegins(ValuesText(session));
  } else if (phase == Phase::kReadKey) {
    dampplot::page::PlotDrawn(ValuesText(session) + ShortRealText(session.YMin) + "\n" +
                              ShortRealText(session.YMax));
  }
}

// The devices of a run on the page, wired once: the page's terminal as the console, and its
// canvas as the graphics screen, drawn at the pace of the terminal's clock. The page keeps the
// lines of a run as edited, to type them again.
struct PageDevices {
  PageDevices() { console.lines.TellLinesTo(dampplot::page::LineRead); }

  dampplot::PageConsoleIo terminal;
  dampplot::Console console{terminal};
  dampplot::CanvasScreen screen{terminal};
  dampplot::GraphicsDevice graph{screen, console};
  dampplot::Platform platform{console, graph};
};

dampplot::RunEnd Run() {
  try {
    PageDevices devices;
    // The samples are the page's once computed, before graphics mode is first entered: the end
    // of the run offers them whatever comes next.
    bool samples_told = false;
    const auto phase_begins = [&samples_told](dampplot::Phase phase,
                                              const dampplot::PlotSession& session) {
      if (phase == dampplot::Phase::kEnterGraphics && !samples_told) {
        dampplot::TellSamples(session);
        samples_told = true;
      }
      TellPhase(phase, session);
    };
    return dampplot::RunProgram(devices.platform, {.phase_begins = phase_begins,
                                                   .prompt_shown = dampplot::page::PromptShown});
  } catch (const std::exception& fault) {
    dampplot::page::WriteToTerminal(std::string("dampplot: internal error: ") + fault.what() +
                                    "\n");
    return {.status = dampplot::kInternalFaultStatus};
  }
}

}  // namespace

// Asked by the page once the run has ended: the show of its plot, the bytes dampplot-png
// --animation writes for the same values, handed to the page (ShowMade). False when none could
// be made.
// NOLINTNEXTLINE(readability-identifier-naming): the C name the page calls
extern "C" EMSCRIPTEN_KEEPALIVE int dampplot_make_show() {
  const dampplot::RecordedShow show = dampplot::RecordShow(g_plot_values, 1);
  if (show.png.empty()) return 0;
  dampplot::page::ShowMade(show.png);
  return 1;
}

int main() {
  const dampplot::RunEnd end = Run();
  dampplot::page::RunEnded(end.status, end.graph_error ? dampplot::kGraphError : "");
  return end.status;
}
