// The text console and the run-time services: writes, the line editor behind buffered input,
// key reads from the terminal and the window, pauses, the pending I/O error and the break stop.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/end_of_input.h"
#include "platform/console/console_io.h"
#include "platform/console/console_window.h"
#include "platform/console/held_text.h"
#include "platform/console/key_decoder.h"
#include "platform/console/line_editor.h"

namespace dampplot {

// ReadConsoleLine holds at most kMaxLineChars characters (platform/console/line_editor.h).

// The reason of the I/O error left by a read after the input has ended.
inline constexpr std::string_view kInputEndedReason = "the input ended";

class Console final {
 public:
  explicit Console(ConsoleIo& io);

  // Every console write and key read first acts upon a pending break (see RequestBreak).
  // Clears the screen and homes the cursor; on a pipe, or a terminal that cannot, it writes
  // nothing.
  void ClearScreen();
  // Text at the cursor, visible at once. Writes nothing while an I/O error is pending.
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text = {});
  // One line of diagnosis on standard error (the console's text stays as it is).
  void WriteMessage(std::string_view line);

  // Buffered line input. PeekInputChar gives the next buffered character, reading a new line
  // with ReadConsoleLine when the buffer is used up; each line ends with '\n'. When input has
  // ended it leaves I/O error 106 pending and gives kEndOfInputChar. With an I/O error pending
  // it reads nothing and gives kEndOfInputChar.
  int PeekInputChar();
  void NextInputChar();
  // Discards buffered input up to and including the next line end.
  void SkipLine();
  // One echoed line from the line editor (or from piped input), without its line end. When
  // input has ended before the line began it leaves I/O error 106 pending and gives "".
  std::string ReadConsoleLine();

  // Waits for one key, no echo, and gives its codes one a call: a key without a character gives
  // 0, then its scan code at the next call without waiting; a character gives its bytes. Once
  // input has ended only the window's keys can come; with no window either, or one that gives
  // no keys of its own, it gives kEndOfInputChar at once rather than wait for ever.
  int ReadKey();
  // Pauses on deadlines: a pause starts where the last one ended, so consecutive pauses do not
  // drift. The window's events and typed keys go into the key queue meanwhile.
  void Delay(int milliseconds);

  // An I/O error left pending, with the reason its RunError will tell.
  void SetIoError(int code, std::string reason = {});
  int IoError() const;
  // If an I/O error is pending, throws RunError with it and its reason (and clears it).
  void CheckIo();

  // The run-time error message: "Runtime error NNN at LOCATION." and a line end.
  void WriteRunError(int code, std::string_view location);

  // The window whose events the waits read, or nullptr. Each wait asks the io to wait for
  // input, the deadline or the window's descriptor, and then looks at the window itself.
  void AttachWindow(ConsoleWindow* window);
  // The console's output, held while the terminal shows graphics.
  HeldText& HeldOutput() { return output_; }

  // What a look at the window brings. A key, behind those already in the key queue.
  void PushKey(const Key& key);
  // Ctrl+Break: the break stop at the next key read or console write.
  void RequestBreak();
  // The break stop at once (the window was closed): the keys typed ahead are dropped, "^C" and a
  // line end written, and Halt(255) thrown.
  [[noreturn]] void BreakNow();

 private:
  using Clock = ConsoleIo::Clock;

  // Acts upon the break flag: typed-ahead keys dropped, "^C" and a line end, Halt(255).
  void ActOnBreak();
  // Reads the next key's bytes into the key queue, or returns when the window gave events, a
  // wake-up came or the deadline passed; false once input has ended.
  bool FillQueue(Clock::time_point deadline);
  // The next input byte: one at hand first, then the window's events, then a wait for either
  // (as ConsoleIo::ReadByte).
  int NextByte(Clock::time_point deadline);
  // Sleeps until `deadline`, the window's events read into the key queue meanwhile.
  void SleepUntil(Clock::time_point deadline);
  // Reads the window's events into the key queue; false when there were none. A closed window
  // makes the break stop.
  bool LookAtWindow();
  WatchedWindow Watched() const;
  // One line, or nothing when input ended before it began.
  std::optional<std::string> ReadEditedLine();
  // The I/O error a line asked for after the input has ended leaves.
  void SetInputEndedError();
  void FlushWindow();

  ConsoleIo& io_;
  HeldText output_{io_};
  ConsoleWindow* window_ = nullptr;
  KeyDecoder decoder_;
  LineEditor editor_;
  std::deque<Key> keys_;  // the key queue: terminal and window keys in arrival order
  // The codes ReadKey has still to give of the key it took last: a scan code after the 0, the
  // rest of a character's bytes.
  std::string rest_of_key_;
  bool input_ended_ = false;
  bool break_requested_ = false;
  int io_error_ = 0;
  std::string io_error_reason_;
  std::string input_line_;  // buffered input: the line last read, with its line end
  std::size_t input_pos_ = 0;
  // Where the last pause ended; the next one is placed after it.
  std::optional<Clock::time_point> pause_deadline_;
};

}  // namespace dampplot
