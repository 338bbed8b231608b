// The console's output while the terminal shows graphics: text written then (a run-time error,
// the break's "^C") would land on the picture and vanish with the alternate screen, so it is
// held and written once the terminal shows text again. Everything else passes straight on (each
// operation of ConsoleIo is passed on, also those with a default of their own).
#pragma once

#include <string>

#include "platform/console/console_io.h"

namespace dampplot {

class HeldTextIo final : public ConsoleIo {
 public:
  explicit HeldTextIo(ConsoleIo& io) : io_(io) {}

  // From Hold until Release, writes are kept; Release writes them, in order.
  void Hold() { holding_ = true; }
  void Release();

  void Write(std::string_view bytes) override;
  void WriteMessage(std::string_view line) override { io_.WriteMessage(line); }
  bool OutputIsTerminal() const override { return io_.OutputIsTerminal(); }
  std::string_view ClearScreenSequence() const override { return io_.ClearScreenSequence(); }
  bool InputIsTerminal() const override { return io_.InputIsTerminal(); }
  int ReadByte(Clock::time_point deadline, WindowEvents* window, KeySink& sink) override {
    return io_.ReadByte(deadline, window, sink);
  }
  Clock::time_point Now() override { return io_.Now(); }
  void WaitUntil(Clock::time_point deadline, WindowEvents* window, KeySink& sink) override {
    io_.WaitUntil(deadline, window, sink);
  }
  bool TakeInterrupt() override { return io_.TakeInterrupt(); }
  bool TakeContinued() override { return io_.TakeContinued(); }
  void DiscardTypedAhead() override { io_.DiscardTypedAhead(); }
  void PutBack(std::string_view bytes) override { io_.PutBack(bytes); }
  void AnswerStillDue() override { io_.AnswerStillDue(); }

 private:
  ConsoleIo& io_;
  bool holding_ = false;
  std::string held_;
};

}  // namespace dampplot
