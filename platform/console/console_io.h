// The byte-level side of the console: where output goes, where keys come from, and the clock;
// what every console has, from the real terminal (TerminalIo) to the page's and the in-memory
// one of the tests and tools (MemoryConsoleIo). What only one device needs is that device's.
#pragma once

#include <string_view>

#include "platform/console/sleep_clock.h"

namespace dampplot {

// The window a wait watches besides the input and the clock.
struct WatchedWindow {
  bool open = false;
  // Readable when the window has events; -1: the wait ends every few milliseconds for a look.
  int event_fd = -1;
};

// Clears the screen of an ANSI terminal, then puts the cursor top left.
inline constexpr std::string_view kAnsiClearAndHome = "\x1b[2J\x1b[H";

// Now() is the clock the waits and pauses go by (SleepClock).
class ConsoleIo : public SleepClock {
 public:
  virtual void Write(std::string_view bytes) = 0;
  // One line of diagnosis for standard error, beside the console's text; `line` has no line end.
  virtual void WriteMessage(std::string_view line) = 0;
  // What clears the screen and homes the cursor (ClearScreen, CloseGraph): nothing on a pipe or
  // a file, nor on a terminal that has no way to.
  virtual std::string_view ClearScreenSequence() const = 0;
  // Typed keys (raw mode, Enter is CR) or piped bytes (lines end at LF).
  virtual bool InputIsTerminal() const = 0;

  // Result of ReadByte besides a byte 0..255.
  static constexpr int kNoByte = -1;    // the wait ended without a byte
  static constexpr int kInputEnd = -2;  // input has ended for good

  // The next input byte. Without one at hand it waits until `deadline`, a wake-up (the
  // interrupt key, a continue after a stop) or until `window` is due a look, and then gives
  // kNoByte: the caller looks at the window and the flags, and asks again. A deadline already
  // passed gives only a byte at hand. Clock::time_point::max() waits without bound. Once input
  // has ended it gives kInputEnd: at once the first time, after such a wait on the window later.
  virtual int ReadByte(Clock::time_point deadline, WatchedWindow window) = 0;

  // Sleeps until `deadline`, or until `window` is due a look, whichever comes first.
  virtual void WaitUntil(Clock::time_point deadline, WatchedWindow window) = 0;
  void SleepUntil(Clock::time_point deadline) final { WaitUntil(deadline, WatchedWindow{}); }

  // True once the terminal's interrupt key was pressed; clears it.
  virtual bool TakeInterrupt() = 0;
  // True once the process was continued after a stop; clears it. The terminal may show other
  // programs' text meanwhile, so the line being edited is shown again.
  virtual bool TakeContinued() { return false; }
  // Drops the keys typed ahead that have not been read yet (the break stop does).
  virtual void DiscardTypedAhead() {}
};

}  // namespace dampplot
