#include "web/page_console_io.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "web/page_bridge.h"

namespace dampplot {
namespace {

constexpr char kInterruptKey = '\x03';  // Ctrl+C

double MillisecondsUntil(ConsoleIo::Clock::time_point deadline) {
  return std::chrono::duration<double, std::milli>(deadline - ConsoleIo::Clock::now()).count();
}

}  // namespace

void PageConsoleIo::Write(std::string_view bytes) {
  page::WriteToTerminal(bytes);
}

void PageConsoleIo::WriteMessage(std::string_view line) {
  std::fprintf(stderr, "%s\n", std::string(line).c_str());
  page::Message(line);
}

void PageConsoleIo::TakeTyped() {
  if (next_ == typed_.size()) {
    typed_.clear();
    next_ = 0;
  }
  for (const char byte : page::TakeTerminalInput()) {
    if (byte == kInterruptKey) {
      interrupted_ = true;
    } else {
      typed_.push_back(byte);
    }
  }
}

int PageConsoleIo::ReadByte(Clock::time_point deadline, WatchedWindow window) {
  const bool bounded = deadline != Clock::time_point::max();
  bool woken = false;
  for (;;) {
    TakeTyped();
    if (next_ < typed_.size()) return static_cast<unsigned char>(typed_[next_++]);
    if (interrupted_) return kNoByte;  // the caller looks at the break flag
    // The page wakes the wait for the canvas's keys too: the caller looks at them.
    if (woken && window.open) return kNoByte;
    if (bounded && Now() >= deadline) return kNoByte;
    page::WaitForInput(bounded ? MillisecondsUntil(deadline) : -1.0);
    woken = true;
  }
}

void PageConsoleIo::WaitUntil(Clock::time_point deadline, WatchedWindow /*window*/) {
  // The canvas's keys wait meanwhile: the console looks at them after the pause.
  const double left = MillisecondsUntil(deadline);
  if (left > 0) page::Sleep(left);
}

bool PageConsoleIo::TakeInterrupt() {
  TakeTyped();
  return std::exchange(interrupted_, false);
}

void PageConsoleIo::DiscardTypedAhead() {
  TakeTyped();
  typed_.clear();
  next_ = 0;
}

}  // namespace dampplot
