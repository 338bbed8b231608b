#include "platform/console/console_keys.h"

#include <utility>
#include <vector>

#include "base/run_stop.h"

namespace dampplot {
namespace {

// What ReadKey gives for a key, one code a call: a character's bytes, or 0 and the scan code.
std::string CodesOf(const Key& key) {
  if (key.HasCharacter()) return key.text;
  return {'\0', static_cast<char>(key.scan_code)};
}

}  // namespace

int ConsoleKeys::ReadKey() {
  ActOnBreak();
  read_begun_ = true;
  const auto no_key = [this] { return rest_of_key_.empty() && keys_.empty(); };
  if (no_key()) FlushWindow();
  while (no_key()) {
    if (!input_ended_) {
      FillQueue(Clock::time_point::max());
    } else if (window_ != nullptr && window_->GivesKeys()) {
      // Only the window is left.
      if (!LookAtWindow()) io_.ReadByte(Clock::time_point::max(), Watched());
    } else {
      return kEndOfInputChar;  // no key can ever come (a terminal closed under the graphics)
    }
    ActOnBreak();
  }
  if (rest_of_key_.empty()) {
    rest_of_key_ = CodesOf(keys_.front());
    keys_.pop_front();
  }
  const auto code = static_cast<std::uint8_t>(rest_of_key_.front());
  rest_of_key_.erase(0, 1);
  return code;
}

void ConsoleKeys::BeginLine() {
  ActOnBreak();
  read_begun_ = true;
  FlushWindow();
}

std::optional<Key> ConsoleKeys::TakeQueued() {
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ConsoleKeys::GatherUntil(Clock::time_point deadline) {
  FlushWindow();
  // Typed keys are read into the queue during the pause, so they keep their place among the
  // window's keys.
  if (io_.InputIsTerminal()) {
    while (io_.Now() < deadline && FillQueue(deadline)) {
    }
  }
  SleepUntil(deadline);
}

bool ConsoleKeys::TakeReadBegun() {
  return std::exchange(read_begun_, false);
}

void ConsoleKeys::SleepUntil(Clock::time_point deadline) {
  for (;;) {
    io_.WaitUntil(deadline, Watched());
    LookAtWindow();
    if (io_.Now() >= deadline) return;
  }
}

bool ConsoleKeys::FillQueue(Clock::time_point deadline) {
  if (input_ended_) return false;
  int byte = NextByte(deadline);
  std::vector<Key> keys;
  while (byte >= 0) {
    decoder_.Feed(static_cast<std::uint8_t>(byte), keys);
    if (!decoder_.Waiting()) break;
    const Clock::time_point rest_deadline =
        io_.Now() + std::chrono::milliseconds(KeyDecoder::kRestOfKeyMs);
    do {
      byte = NextByte(rest_deadline);
    } while (byte == ConsoleIo::kNoByte && io_.Now() < rest_deadline);
    if (byte < 0) decoder_.Expire(keys);
  }
  for (Key& key : keys) keys_.push_back(std::move(key));
  for (const PointerReport& report : decoder_.TakePointerReports()) {
    if (window_ != nullptr) window_->PointerReported(report);
  }
  if (byte == ConsoleIo::kInputEnd) input_ended_ = true;
  return !input_ended_;
}

int ConsoleKeys::NextByte(Clock::time_point deadline) {
  if (window_ == nullptr) return io_.ReadByte(deadline, WatchedWindow{});
  // Bytes already read come before the window's keys, as they arrived first.
  const int at_hand = io_.ReadByte(Clock::time_point::min(), WatchedWindow{});
  if (at_hand >= 0) return at_hand;
  // The window's keys and breaks may have come before the end of input: they are taken first.
  if (LookAtWindow() || at_hand == ConsoleIo::kInputEnd) return at_hand;
  return io_.ReadByte(deadline, Watched());
}

bool ConsoleKeys::LookAtWindow() {
  if (window_ == nullptr) return false;
  const WindowEvents events = window_->TakeEvents();
  if (events.closed) BreakNow();
  for (const Key& key : events.keys) PushKey(key);
  if (events.break_requested) RequestBreak();
  return !events.Empty();
}

WatchedWindow ConsoleKeys::Watched() const {
  if (window_ == nullptr) return WatchedWindow{};
  return WatchedWindow{true, window_->EventFd()};
}

void ConsoleKeys::FlushWindow() {
  if (window_ != nullptr) window_->Flush();
}

void ConsoleKeys::ActOnBreak() {
  if (io_.TakeInterrupt()) break_requested_ = true;
  if (break_requested_) BreakNow();
}

void ConsoleKeys::BreakNow() {
  break_requested_ = false;
  keys_.clear();
  rest_of_key_.clear();
  decoder_.Reset();
  io_.DiscardTypedAhead();
  output_.Write("^C\n");
  throw Halt(kBreakStatus);
}

}  // namespace dampplot
