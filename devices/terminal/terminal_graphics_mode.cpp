#include "devices/terminal/terminal_graphics_mode.h"

#include <unistd.h>

namespace dampplot {

std::string TerminalTitleSequence(std::string_view title) {
  return "\x1b]2;" + std::string(title) + "\x1b\\";
}

std::string_view EnterTerminalGraphicsSequence(TerminalGraphicsProtocol protocol) {
  return protocol == TerminalGraphicsProtocol::kKitty ? kEnterKittyGraphics
                                                      : kEnterTerminalGraphics;
}

std::string_view LeaveTerminalGraphicsSequence(TerminalGraphicsProtocol protocol) {
  return protocol == TerminalGraphicsProtocol::kKitty ? kLeaveKittyGraphics
                                                      : kLeaveTerminalGraphics;
}

void ShownTerminalGraphics::LeaveNow(RestoreChild& restore_child) {
  const int shown = shown_;
  if (shown == 0) return;
  shown_ = 0;
  const auto protocol = static_cast<TerminalGraphicsProtocol>(shown - 1);
  // A closed terminal has nothing to put back.
  if (protocol == TerminalGraphicsProtocol::kKitty &&
      WriteFromHandler(restore_child, STDOUT_FILENO, kEndKittyCommand,
                       HandlerText::kPutsTerminalBack) == BoundedWrite::kFailed) {
    return;
  }
  WriteFromHandler(restore_child, STDOUT_FILENO, LeaveTerminalGraphicsSequence(protocol),
                   HandlerText::kPutsTerminalBack);
}

}  // namespace dampplot
