/*
 * Selects the byte sequences that enter and leave graphics mode, and keeps the record a signal
 * handler uses to leave it. Normal code sets that record through SetLeave and Mark; LeaveNow reads
 * it, clears it and writes through WriteFromHandler. The compile-time checks keep the separately
 * spelled parts in step with the whole sequences.
 */
#include "devices/terminal/terminal_graphics_mode.h"

#include <unistd.h>

namespace dampplot {

// The parts, against the whole sequences.
static_assert(kShowGraphicsScreen.ends_with(kHideCursor));
static_assert(std::string_view(terminal_sequences::kEnterSixel).starts_with(kShowGraphicsScreen));
static_assert(std::string_view(terminal_sequences::kLeaveSixel).ends_with(kShowTextScreen));
// Start, end and total size together leave no room for other bytes between the two parts: 6 + 8 =
// 14.
static_assert(kShowTextScreen.starts_with(kShowCursor) &&
              kShowTextScreen.ends_with(kLeaveAlternateScreen) &&
              kShowTextScreen.size() == kShowCursor.size() + kLeaveAlternateScreen.size());
static_assert(std::string_view(terminal_sequences::kLeaveKitty).starts_with(kDeleteKittyImages) &&
              std::string_view(terminal_sequences::kLeaveKitty).ends_with(kShowTextScreen) &&
              std::string_view(terminal_sequences::kLeaveKitty).size() ==
                  kDeleteKittyImages.size() + kShowTextScreen.size());

// Allocates a string, so unlike the views returned below it does not belong in a signal handler.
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

void ShownTerminalGraphics::SetLeave(std::string_view leave) {
  const std::size_t size = std::min(leave.size(), kLongestOwnLeave);
  // Size 0 makes LeaveNow use the protocol's own sequence while these bytes are being replaced.
  own_leave_size_ = 0;
  std::copy_n(leave.data(), size, own_leave_);
  own_leave_size_ = static_cast<std::sig_atomic_t>(size);
}

void ShownTerminalGraphics::LeaveNow(RestoreChild& restore_child) {
  const int shown = shown_;
  if (shown == 0) return;
  // Cleared before writing, so a handler that interrupts this one returns early instead of leaving
  // twice.
  shown_ = 0;
  // Sent without kEndKittyCommand before it, so any terminator needed must be in the stored bytes.
  if (own_leave_size_ > 0) {
    WriteFromHandler(restore_child, STDOUT_FILENO,
                     std::string_view(own_leave_, static_cast<std::size_t>(own_leave_size_)),
                     HandlerText::kPutsTerminalBack);
    return;
  }
  // Undoes Mark's plus one: kKitty is 1, stored as 2.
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
