#include "platform/console/memory_console_io.h"

#include <stdexcept>
#include <utility>

namespace dampplot {

MemoryConsoleIo::MemoryConsoleIo(std::string input, InputKind kind, bool output_is_terminal)
    : input_(std::move(input)), kind_(kind), output_is_terminal_(output_is_terminal) {}

void MemoryConsoleIo::Write(std::string_view bytes) {
  output_.append(bytes);
}

int MemoryConsoleIo::ReadByte(Clock::time_point deadline, WatchedWindow window) {
  if (next_ < input_.size()) return static_cast<unsigned char>(input_[next_++]);
  // Telling the end once is no wait. After that an unbounded wait with no window to end it could
  // only end by the interrupt; a window is looked at by the console after each wait.
  if (end_told_ && deadline == Clock::time_point::max() && !window.open && !interrupted_) {
    if (++empty_looks_ == kMaxEmptyLooks) {
      throw std::logic_error("MemoryConsoleIo: waiting for a key that can never come");
    }
  } else {
    empty_looks_ = 0;
  }
  end_told_ = true;
  return kInputEnd;
}

void MemoryConsoleIo::WaitUntil(Clock::time_point deadline, WatchedWindow /*window*/) {
  const auto wait = deadline > now_ ? deadline - now_ : Clock::duration::zero();
  waits_.push_back(std::chrono::duration<double, std::milli>(wait).count());
  now_ += wait;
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
