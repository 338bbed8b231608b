// The console's buffered line input: ReadConsoleLine, the line editor over the key queue (or
// piped input), the characters of the line last read that ReadReal takes one by one, and
// SkipLine.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/end_of_input.h"
#include "platform/console/console_io.h"
#include "platform/console/console_keys.h"
#include "platform/console/held_text.h"
#include "platform/console/line_editor.h"
#include "platform/console/pending_io_error.h"

namespace dampplot {

// ReadConsoleLine holds at most kMaxLineChars characters (platform/console/line_editor.h).

// The reason of the I/O error left by a read after the input has ended.
inline constexpr std::string_view kInputEndedReason = "the input ended";

class LineInput {
 public:
  // Keys come from `keys`, the echo goes to `output`; a read after the input has ended leaves
  // its error in `io_error`.
  LineInput(ConsoleIo& io, HeldText& output, ConsoleKeys& keys, PendingIoError& io_error);

  // PeekInputChar gives the next buffered character, reading a new line with ReadConsoleLine
  // when the buffer is used up; each line ends with '\n'. When input has ended it leaves I/O
  // error 106 pending and gives kEndOfInputChar. With an I/O error pending it reads nothing and
  // gives kEndOfInputChar.
  int PeekInputChar();
  void NextInputChar();
  // Discards buffered input up to and including the next line end.
  void SkipLine();
  // One echoed line from the line editor (or from piped input), without its line end. When
  // input has ended before the line began it leaves I/O error 106 pending and gives "".
  std::string ReadConsoleLine();

  // Told each line the editor hands over, as it stands when Enter ends it (the page keeps the
  // lines of a run to type them again).
  void TellLinesTo(std::function<void(std::string_view line)> listener) {
    listener_ = std::move(listener);
  }

 private:
  // One line, or nothing when input ended before it began.
  std::optional<std::string> ReadEditedLine();
  // The line the editor holds, told to the listener.
  std::string HandOver();
  // The I/O error a line asked for after the input has ended leaves.
  void SetInputEndedError();

  ConsoleIo& io_;
  HeldText& output_;
  ConsoleKeys& keys_;
  PendingIoError& io_error_;
  LineEditor editor_;
  std::string input_line_;  // buffered input: the line last read, with its line end
  std::size_t input_pos_ = 0;
  std::function<void(std::string_view)> listener_;
};

}  // namespace dampplot
