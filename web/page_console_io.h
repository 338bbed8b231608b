// The console on the page's terminal: output goes to the terminal element, typed keys come from
// it as a terminal in raw mode sends them (Enter is CR), and Ctrl+C is the terminal's interrupt
// key. Every wait gives the browser control, so a waiting page does nothing.
#pragma once

#include <string>

#include "platform/console/console_io.h"

namespace dampplot {

class PageConsoleIo final : public ConsoleIo {
 public:
  void Write(std::string_view bytes) override;
  // To the browser's console, as standard error.
  void WriteMessage(std::string_view line) override;
  std::string_view ClearScreenSequence() const override { return kAnsiClearAndHome; }
  bool InputIsTerminal() const override { return true; }
  int ReadByte(Clock::time_point deadline, WatchedWindow window) override;
  Clock::time_point Now() override { return Clock::now(); }
  void WaitUntil(Clock::time_point deadline, WatchedWindow window) override;
  bool TakeInterrupt() override;
  void DiscardTypedAhead() override;

 private:
  // Moves what was typed into `typed_`; the interrupt key sets the flag instead.
  void TakeTyped();

  std::string typed_;
  std::size_t next_ = 0;
  bool interrupted_ = false;
};

}  // namespace dampplot
