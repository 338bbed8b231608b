/*
 * Picks the escape bytes that enter or leave graphics mode for a protocol, and keeps one flag that
 * tells normal code and signal handlers alike whether a leave sequence is still owed, and which.
 */
#include "devices/terminal/terminal_graphics_mode.h"

#include <unistd.h>

#include <csignal>

#include "devices/terminal/bounded_write.h"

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
  // The added one keeps kSixel, whose value is 0, distinct from not shown: kSixel is stored as 1,
  // kKitty as 2.
  g_graphics_shown = shown ? static_cast<int>(protocol) + 1 : 0;
}

bool TerminalGraphicsShown() {
  return g_graphics_shown != 0;
}

void LeaveTerminalGraphicsNow() {
  const int shown = g_graphics_shown;
  if (shown == 0) return;
  // Cleared before writing, so a signal handler interrupting the writes below finds 0 and does not
  // leave a second time.
  g_graphics_shown = 0;
  const auto protocol = static_cast<TerminalGraphicsProtocol>(shown - 1);
  // A closed terminal has nothing to put back.
  if (protocol == TerminalGraphicsProtocol::kKitty &&
      WriteFromHandler(STDOUT_FILENO, kEndKittyCommand) == BoundedWrite::kFailed) {
    return;
  }
  // For kitty this must follow the terminator above, or a half-sent image command would swallow
  // the delete command.
  WriteFromHandler(STDOUT_FILENO, LeaveTerminalGraphicsSequence(protocol));
}

}  // namespace dampplot
