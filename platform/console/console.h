// The text console and the run-time services, a part for each concern: the text out, the keys
// in with the break, the buffered line input, the pauses' clock, and the I/O error a read leaves
// pending. The operations the program's phases call are the console's own, by their design
// names; everything else is asked of the part it belongs to.
#pragma once

#include <string>
#include <string_view>

#include "platform/console/console_io.h"
#include "platform/console/console_keys.h"
#include "platform/console/console_text.h"
#include "platform/console/held_text.h"
#include "platform/console/line_input.h"
#include "platform/console/pause_clock.h"
#include "platform/console/pending_io_error.h"

namespace dampplot {

// Every console write and key read first acts upon a pending break (ConsoleKeys).
struct Console {
  explicit Console(ConsoleIo& io)
      : output(io),
        keys(io, output),
        text(io, output, keys, io_error),
        lines(io, output, keys, io_error),
        pauses(io, keys) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen() { text.ClearScreen(); }
  void WriteText(std::string_view to_write) { text.WriteText(to_write); }
  void WriteLine(std::string_view to_write = {}) { text.WriteLine(to_write); }
  std::string ReadConsoleLine() { return lines.ReadConsoleLine(); }
  void SkipLine() { lines.SkipLine(); }
  int ReadKey() { return keys.ReadKey(); }
  void Delay(int milliseconds) { pauses.Delay(milliseconds); }
  void CheckIo() { io_error.CheckIo(); }

  // The console's output, held while the terminal shows graphics.
  HeldText output;
  PendingIoError io_error;
  ConsoleKeys keys;
  ConsoleText text;
  LineInput lines;
  PauseClock pauses;
};

}  // namespace dampplot
