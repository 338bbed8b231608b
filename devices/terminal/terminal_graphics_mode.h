// The terminal's graphics mode: its alternate screen, the text cursor hidden and, for sixel
// images, their placement from the screen's top-left corner without scrolling it; the
// terminal's title saved, for the run's own. Leaving puts all of it back, turns off the
// pointer's reports (the plot may have asked for them) and, for kitty's graphics protocol,
// deletes the images shown. Which way the run ends, the terminal leaves graphics mode before it
// is given back: a fatal signal's handler does it too, so whether graphics are shown, and by
// which protocol, is kept where it can look.
#pragma once

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>

#include "devices/terminal/restore_child.h"

namespace dampplot {

enum class TerminalGraphicsProtocol { kSixel, kKitty };

namespace terminal_sequences {

// The title's stack (the window's title pushed, then popped).
inline constexpr char kSaveTitle[] = "\x1b[22;0t";
inline constexpr char kRestoreTitle[] = "\x1b[23;0t";
// The pointer reported at every move (any-event tracking), in the SGR form, in pixels where the
// terminal can (else in cells); then the question whether pixels are on. Off in the other order.
inline constexpr char kPointerReportsOn[] = "\x1b[?1003h\x1b[?1006h\x1b[?1016h\x1b[?1016$p";
inline constexpr char kPointerReportsOff[] = "\x1b[?1003l\x1b[?1016l\x1b[?1006l";
inline constexpr char kEnterSixel[] = "\x1b[?1049h\x1b[?25l\x1b[?80h";
inline constexpr char kLeaveSixel[] = "\x1b[?80l\x1b[?25h\x1b[?1049l";
inline constexpr char kEnterKitty[] = "\x1b[?1049h\x1b[?25l";
// Every image on the screen deleted with its data, quietly.
inline constexpr char kLeaveKitty[] = "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[?25h\x1b[?1049l";

// Sequences one after another, fixed when compiled: a signal handler writes them.
template <std::size_t... Sizes>
constexpr auto Joined(const char (&... parts)[Sizes]) {
  std::array<char, (Sizes + ... + 0) - sizeof...(Sizes)> joined{};
  std::size_t at = 0;
  ((std::copy_n(parts, Sizes - 1, joined.begin() + at), at += Sizes - 1), ...);
  return joined;
}

inline constexpr auto kEnterSixelBytes = Joined(kSaveTitle, kEnterSixel);
inline constexpr auto kLeaveSixelBytes = Joined(kPointerReportsOff, kLeaveSixel, kRestoreTitle);
inline constexpr auto kEnterKittyBytes = Joined(kSaveTitle, kEnterKitty);
inline constexpr auto kLeaveKittyBytes = Joined(kPointerReportsOff, kLeaveKitty, kRestoreTitle);

}  // namespace terminal_sequences

inline constexpr std::string_view kEnterTerminalGraphics{
    terminal_sequences::kEnterSixelBytes.data(), terminal_sequences::kEnterSixelBytes.size()};
inline constexpr std::string_view kLeaveTerminalGraphics{
    terminal_sequences::kLeaveSixelBytes.data(), terminal_sequences::kLeaveSixelBytes.size()};
inline constexpr std::string_view kEnterKittyGraphics{terminal_sequences::kEnterKittyBytes.data(),
                                                      terminal_sequences::kEnterKittyBytes.size()};
inline constexpr std::string_view kLeaveKittyGraphics{terminal_sequences::kLeaveKittyBytes.data(),
                                                      terminal_sequences::kLeaveKittyBytes.size()};
inline constexpr std::string_view kPointerReportsOn = terminal_sequences::kPointerReportsOn;
inline constexpr std::string_view kPointerReportsOff = terminal_sequences::kPointerReportsOff;
// A signal may come while an image is being sent: its handler ends that command first.
inline constexpr std::string_view kEndKittyCommand = "\x1b\\";
// The parts of those that a multiplexer takes for its pane (the title, the alternate screen,
// the cursor), while the rest goes past it to the terminal outside.
inline constexpr std::string_view kSaveTitle = terminal_sequences::kSaveTitle;
inline constexpr std::string_view kRestoreTitle = terminal_sequences::kRestoreTitle;
inline constexpr std::string_view kShowGraphicsScreen = terminal_sequences::kEnterKitty;
inline constexpr std::string_view kShowTextScreen = "\x1b[?25h\x1b[?1049l";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kDeleteKittyImages = "\x1b_Ga=d,d=A,q=2\x1b\\";
// The alternate screen shown and left at once: the multiplexer draws its pane anew.
inline constexpr std::string_view kDrawPaneAnew = "\x1b[?1049h\x1b[?1049l";
// The longest sequence that leaves graphics mode where it is not the protocol's own.
inline constexpr std::size_t kLongestOwnLeave = 256;

// What shows `title` as the terminal's (window's) title.
std::string TerminalTitleSequence(std::string_view title);

std::string_view EnterTerminalGraphicsSequence(TerminalGraphicsProtocol protocol);
std::string_view LeaveTerminalGraphicsSequence(TerminalGraphicsProtocol protocol);

// Whether the terminal shows graphics mode, and by which protocol, where the handlers look.
class ShownTerminalGraphics {
 public:
  // Marked just before the protocol's enter sequence goes out and cleared once its leave
  // sequence has.
  void Mark(TerminalGraphicsProtocol protocol) { shown_ = static_cast<int>(protocol) + 1; }
  void Clear() { shown_ = 0; }
  // The sequence that leaves graphics mode where it is not the protocol's own (through a
  // multiplexer), at most kLongestOwnLeave bytes; empty for the protocol's own. Set while
  // graphics mode is not shown.
  void SetLeave(std::string_view leave);
  // False again after LeaveNow: a stop from outside hands the terminal back as found, and once
  // continued the screen must enter graphics mode anew.
  bool Shown() const { return shown_ != 0; }
  // Async-signal-safe: leaves graphics mode on standard output if it is shown, waiting at most
  // kHandlerWriteMs for a terminal that has stopped reading; what such a terminal has not taken
  // by then `restore_child` writes once it reads again (WriteFromHandler).
  void LeaveNow(RestoreChild& restore_child);

 private:
  // 0: not shown; otherwise the protocol shown with, plus one.
  volatile std::sig_atomic_t shown_ = 0;
  char own_leave_[kLongestOwnLeave] = {};
  volatile std::sig_atomic_t own_leave_size_ = 0;
};

}  // namespace dampplot
