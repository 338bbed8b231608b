#include "devices/terminal/terminal_graphics_mode.h"

#include <unistd.h>

#include <csignal>

namespace dampplot {
namespace {

// 0: not shown; otherwise the protocol shown with, plus one.
volatile std::sig_atomic_t g_graphics_shown = 0;

}  // namespace

std::string_view EnterTerminalGraphicsSequence(TerminalGraphicsProtocol protocol) {
  return protocol == TerminalGraphicsProtocol::kKitty ? kEnterKittyGraphics
                                                      : kEnterTerminalGraphics;
}

std::string_view LeaveTerminalGraphicsSequence(TerminalGraphicsProtocol protocol) {
  return protocol == TerminalGraphicsProtocol::kKitty ? kLeaveKittyGraphics
                                                      : kLeaveTerminalGraphics;
}

void SetTerminalGraphicsShown(bool shown, TerminalGraphicsProtocol protocol) {
  g_graphics_shown = shown ? static_cast<int>(protocol) + 1 : 0;
}

bool TerminalGraphicsShown() {
  return g_graphics_shown != 0;
}

void LeaveTerminalGraphicsNow() {
  const int shown = g_graphics_shown;
  if (shown == 0) return;
  g_graphics_shown = 0;
  std::string_view rest =
      LeaveTerminalGraphicsSequence(static_cast<TerminalGraphicsProtocol>(shown - 1));
  while (!rest.empty()) {
    const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
    if (written <= 0) return;  // a closed terminal has nothing to put back
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace dampplot
