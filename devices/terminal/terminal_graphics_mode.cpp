#include "devices/terminal/terminal_graphics_mode.h"

#include <unistd.h>

#include <csignal>

namespace dampplot {
namespace {

volatile std::sig_atomic_t g_graphics_shown = 0;

}  // namespace

void SetTerminalGraphicsShown(bool shown) {
  g_graphics_shown = shown ? 1 : 0;
}

bool TerminalGraphicsShown() {
  return g_graphics_shown != 0;
}

void LeaveTerminalGraphicsNow() {
  if (g_graphics_shown == 0) return;
  g_graphics_shown = 0;
  std::string_view rest = kLeaveTerminalGraphics;
  while (!rest.empty()) {
    const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
    if (written <= 0) return;  // a closed terminal has nothing to put back
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace dampplot
