// dampplot on a web page: the same run, with its console on the page's terminal and its
// graphics on the page's canvas. When the run ends the page shows the exit status.
#include <exception>
#include <string>

#include "base/run_stop.h"
#include "driver/program_flow.h"
#include "web/canvas_screen.h"
#include "web/page_bridge.h"
#include "web/page_console_io.h"

namespace {

int Run() {
  try {
    dampplot::PageConsoleIo terminal;
    dampplot::Console console(terminal);
    dampplot::CanvasScreen screen(terminal);
    dampplot::GraphicsDevice graph(screen, console);
    dampplot::Platform platform{console, graph};
    return dampplot::RunProgram(platform);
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
