// An in-memory console for tests and tools: input bytes given up front, output captured, and a
// fake clock that pauses take no real time on. The input bytes are there from the start, so
// they come before any key of the window; when they are used up the input has ended. A wait
// never takes long: with a window it ends at once for the console to look at it, and a wait
// without bound that nothing can end (no window) throws std::logic_error instead of hanging the
// test.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console_io.h"

namespace dampplot {

class MemoryConsoleIo final : public ConsoleIo {
 public:
  // kPiped: lines end at LF (CR LF is one line end). kTyped: the bytes are the keys of a
  // terminal in raw mode, Enter is CR.
  enum class InputKind { kPiped, kTyped };

  explicit MemoryConsoleIo(std::string input, InputKind kind = InputKind::kPiped,
                           bool output_is_terminal = false);

  const std::string& Output() const { return output_; }
  // The lines given to WriteMessage, in order.
  const std::vector<std::string>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }
  // Milliseconds of each wait on the fake clock, in order.
  const std::vector<double>& Waits() const { return waits_; }
  // Called after each wait on the fake clock (a test logs pauses beside strokes with it).
  std::function<void()> on_wait;
  // As if the terminal's interrupt key was pressed now.
  void Interrupt() { interrupted_ = true; }
  // As if the program spent this long between two console calls (drawing, computing).
  void AdvanceClock(std::chrono::nanoseconds duration) { now_ += duration; }

  void Write(std::string_view bytes) override;
  void WriteMessage(std::string_view line) override { messages_.emplace_back(line); }
  std::string_view ClearScreenSequence() const override {
    return output_is_terminal_ ? kAnsiClearAndHome : std::string_view();
  }
  bool InputIsTerminal() const override { return kind_ == InputKind::kTyped; }
  int ReadByte(Clock::time_point deadline, WatchedWindow window) override;
  Clock::time_point Now() override { return now_; }
  void WaitUntil(Clock::time_point deadline, WatchedWindow window) override;
  bool TakeInterrupt() override;
  void DiscardTypedAhead() override;
  // As if `bytes` came next, before the rest of the input (a terminal's keys read past and put
  // back).
  void PutBack(std::string_view bytes);

 private:
  std::string input_;
  std::size_t next_ = 0;
  bool end_told_ = false;
  static constexpr int kMaxEmptyLooks = 1000;
  int empty_looks_ = 0;
  InputKind kind_;
  bool output_is_terminal_;
  std::string output_;
  std::vector<std::string> messages_;
  std::vector<double> waits_;
  Clock::time_point now_{};
  bool interrupted_ = false;
};

}  // namespace dampplot
