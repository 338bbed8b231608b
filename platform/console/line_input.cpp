/*
 * Turns keys into lines and serves them whole or one character at a time from a buffer. Both ways
 * go through ReadEditedLine, which feeds queued keys to the editor, writes their echo and waits
 * when the queue is empty. A read that finds the input ended sets the pending I/O error, and until
 * that is cleared the character reads stand still.
 */
#include "platform/console/line_input.h"

#include <utility>

#include "base/run_stop.h"

namespace dampplot {
namespace {

constexpr std::uint8_t kTerminalEnter = '\r';
constexpr std::uint8_t kPipedLineEnd = '\n';

}  // namespace

LineInput::LineInput(ConsoleIo& io, HeldText& output, ConsoleKeys& keys, PendingIoError& io_error)
    : io_(io),
      output_(output),
      keys_(keys),
      io_error_(io_error),
      editor_(io.InputIsTerminal() ? kTerminalEnter : kPipedLineEnd) {}

int LineInput::PeekInputChar() {
  if (io_error_.Code() != 0) return kEndOfInputChar;
  if (input_pos_ >= input_line_.size()) {
    std::optional<std::string> line = ReadEditedLine();
    if (!line) {
      SetInputEndedError();
      return kEndOfInputChar;
    }
    input_line_ = std::move(*line);
    // The line end keeps the buffer from being empty: an empty line still gives one character, and
    // the index below stays in range.
    input_line_ += '\n';
    input_pos_ = 0;
  }
  return static_cast<unsigned char>(input_line_[input_pos_]);
}

void LineInput::NextInputChar() {
  if (io_error_.Code() == 0 && input_pos_ < input_line_.size()) ++input_pos_;
}

void LineInput::SkipLine() {
  for (;;) {
    const int next = PeekInputChar();
    // Tests the error, not the character: with an error pending NextInputChar does not advance, so
    // the loop would never end.
    if (io_error_.Code() != 0) return;
    NextInputChar();
    if (next == '\n') return;
  }
}

std::string LineInput::ReadConsoleLine() {
  std::optional<std::string> line = ReadEditedLine();
  if (!line) {
    SetInputEndedError();
    return {};
  }
  return *line;
}

std::optional<std::string> LineInput::ReadEditedLine() {
  keys_.BeginLine();
  editor_.Begin();
  bool began = false;
  for (;;) {
    // Queued keys go first, so those that came before the input ended still reach the line.
    if (const std::optional<Key> key = keys_.TakeQueued()) {
      began = true;
      std::string echo;
      const bool ended = editor_.Apply(*key, echo);
      if (!echo.empty()) output_.Write(echo);
      if (ended) return HandOver();
    } else if (keys_.InputEnded()) {
      if (!began) return std::nullopt;
      // The last line of piped input may lack its line end; it still counts as a line.
      std::string echo;
      editor_.End(echo);
      output_.Write(echo);
      return HandOver();
    } else {
      keys_.WaitForInput();
      if (io_.TakeContinued()) {
        std::string shown;
        editor_.Redraw(shown);
        output_.Write(shown);
      }
    }
    keys_.ActOnBreak();
  }
}

std::string LineInput::HandOver() {
  std::string line = editor_.Line();
  if (listener_) listener_(line);
  return line;
}

void LineInput::SetInputEndedError() {
  // Input that ended fails as a text that is not a number.
  io_error_.Set(kInvalidNumericFormat, std::string(kInputEndedReason));
}

}  // namespace dampplot
