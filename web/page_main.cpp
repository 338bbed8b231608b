// dampplot on a web page: the same run, with its console on the page's terminal and its
// graphics on the page's canvas. When the run ends the page shows the exit status.
#include <exception>
#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "driver/program_flow.h"
#include "numerics/real_text.h"
#include "web/canvas_screen.h"
#include "web/page_bridge.h"
#include "web/page_console_io.h"

namespace {

// What the page says of a phase: the plot's six values, and the value range once it is drawn.
void TellPhase(std::string_view phase, const dampplot::PlotSession& session) {
  using dampplot::ShortRealText;
  std::string values;
  if (phase == "DrawPlotScreen" || phase == "ReadKey") {
    for (const dampplot::Real value :
         {session.IntervalStart, session.IntervalEnd, session.Amplitude, session.Decay,
          session.ExpShift, session.Frequency}) {
      values += ShortRealText(value) + "\n";
    }
  }
  if (phase == "ReadKey")
    values += ShortRealText(session.YMin) + "\n" + ShortRealText(session.YMax);
  dampplot::page::PhaseBegins(phase, values);
}

// The devices of a run on the page, wired once: the page's terminal as the console, and its
// canvas as the graphics screen, drawn at the pace of the terminal's clock.
struct PageDevices {
  dampplot::PageConsoleIo terminal;
  dampplot::Console console{terminal};
  dampplot::CanvasScreen screen{terminal};
  dampplot::GraphicsDevice graph{screen, console};
  dampplot::Platform platform{console, graph};
};

int Run() {
  try {
    PageDevices devices;
    return dampplot::RunProgram(devices.platform, TellPhase).status;
  } catch (const std::exception& fault) {
    dampplot::page::WriteToTerminal(std::string("dampplot: internal error: ") + fault.what() +
                                    "\n");
    return dampplot::kInternalFaultStatus;
  }
}

}  // namespace

int main() {
  const int status = Run();
  dampplot::page::RunEnded(status);
  return status;
}
