// The terminal's graphics mode: its alternate screen, the text cursor hidden and, for sixel
// images, their placement from the screen's top-left corner without scrolling it. Leaving puts
// all of it back and, for kitty's graphics protocol, deletes the images shown. Which way the
// run ends, the terminal leaves graphics mode before it is given back: a fatal signal's handler
// does it too, so whether graphics are shown, and by which protocol, is kept where it can look.
#pragma once

#include <csignal>
#include <string_view>

#include "devices/terminal/bounded_write.h"

namespace dampplot {

enum class TerminalGraphicsProtocol { kSixel, kKitty };

inline constexpr std::string_view kEnterTerminalGraphics = "\x1b[?1049h\x1b[?25l\x1b[?80h";
inline constexpr std::string_view kLeaveTerminalGraphics = "\x1b[?80l\x1b[?25h\x1b[?1049l";
inline constexpr std::string_view kEnterKittyGraphics = "\x1b[?1049h\x1b[?25l";
// Every image on the screen deleted with its data, quietly.
inline constexpr std::string_view kLeaveKittyGraphics =
    "\x1b_Ga=d,d=A,q=2\x1b\\\x1b[?25h\x1b[?1049l";
// A signal may come while an image is being sent: its handler ends that command first.
inline constexpr std::string_view kEndKittyCommand = "\x1b\\";

std::string_view EnterTerminalGraphicsSequence(TerminalGraphicsProtocol protocol);
std::string_view LeaveTerminalGraphicsSequence(TerminalGraphicsProtocol protocol);

// Whether the terminal shows graphics mode, and by which protocol, where the handlers look.
class ShownTerminalGraphics {
 public:
  // Marked just before the protocol's enter sequence goes out and cleared once its leave
  // sequence has.
  void Mark(TerminalGraphicsProtocol protocol) { shown_ = static_cast<int>(protocol) + 1; }
  void Clear() { shown_ = 0; }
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
};

}  // namespace dampplot
