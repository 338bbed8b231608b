// The text console and the run-time services: writes, the line editor behind buffered input,
// key reads from the terminal and the window, pauses, the pending I/O error and the break stop.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console_io.h"
#include "platform/key_sink.h"

namespace dampplot {

// The end-of-input character: ends a ReadReal and stays unread.
inline constexpr int kEndOfInputChar = 26;
// ReadConsoleLine holds at most this many characters.
inline constexpr std::size_t kMaxLineChars = 126;

class Console final : public KeySink {
 public:
  explicit Console(ConsoleIo& io);

  void ClearScreen();
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text = {});

  // Buffered line input. PeekInputChar gives the next buffered character, reading a new line
  // with ReadConsoleLine when the buffer is used up; each line ends with '\n'. When input has
  // ended it leaves I/O error 106 pending and gives kEndOfInputChar. With an I/O error pending
  // it reads nothing and gives kEndOfInputChar.
  int PeekInputChar();
  void NextInputChar();
  // Discards buffered input up to and including the next line end.
  void SkipLine();
  // One echoed line from the line editor (or from piped input), without its line end.
  std::string ReadConsoleLine();

  // Waits for one key, no echo; a key without a character gives 0, then its scan code.
  int ReadKey();
  // Pauses on deadlines: consecutive pauses do not drift.
  void Delay(int milliseconds);

  void SetIoError(int code);
  int IoError() const;
  // If an I/O error is pending, throws RunError with it (and clears it).
  void CheckIo();

  // The run-time error message: "Runtime error NNN at LOCATION." and a line end.
  void WriteRunError(int code, std::string_view location);

  // The window whose events the waits read, or nullptr.
  void AttachWindow(WindowEvents* window);

  // KeySink
  void PushKey(std::uint8_t code) override;
  void RequestBreak() override;
  [[noreturn]] void BreakNow() override;

 private:
  ConsoleIo& io_;
  // (helper-owned: line buffer, previous line, key queue, break flag, pause deadline, ...)
};

}  // namespace dampplot
