#include "platform/console/memory_console_io.h"

#include <stdexcept>
#include <utility>

#include "platform/console/key_sink.h"

namespace dampplot {

MemoryConsoleIo::MemoryConsoleIo(std::string input, InputKind kind, bool output_is_terminal)
    : input_(std::move(input)), kind_(kind), output_is_terminal_(output_is_terminal) {}

void MemoryConsoleIo::Write(std::string_view bytes) {
  output_.append(bytes);
}

int MemoryConsoleIo::ReadByte(Clock::time_point deadline, WindowEvents* window, KeySink& sink) {
  if (next_ < input_.size()) return static_cast<unsigned char>(input_[next_++]);
  const int delivered = window != nullptr ? window->PumpEvents(sink) : 0;
  // Telling the end once is no wait. After that only the window or the interrupt can end an
  // unbounded wait; a window that gives nothing for many looks never will.
  if (end_told_ && deadline == Clock::time_point::max() && delivered == 0 && !interrupted_) {
    if (++empty_looks_ == kMaxEmptyLooks) {
      throw std::logic_error("MemoryConsoleIo: waiting for a key that can never come");
    }
  } else {
    empty_looks_ = 0;
  }
  end_told_ = true;
  return kInputEnd;
}

void MemoryConsoleIo::WaitUntil(Clock::time_point deadline, WindowEvents* window, KeySink& sink) {
  const auto wait = deadline > now_ ? deadline - now_ : Clock::duration::zero();
  waits_.push_back(std::chrono::duration<double, std::milli>(wait).count());
  now_ += wait;
  if (window != nullptr) window->PumpEvents(sink);
  if (on_wait) on_wait();
}

bool MemoryConsoleIo::TakeInterrupt() {
  return std::exchange(interrupted_, false);
}

void MemoryConsoleIo::PutBack(std::string_view bytes) {
  input_.insert(next_, bytes);
}

void MemoryConsoleIo::DiscardTypedAhead() {
  if (kind_ == InputKind::kTyped) next_ = input_.size();
}

}  // namespace dampplot
