#include "platform/console/console.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/run_stop.h"

namespace dampplot {
namespace {

// A chain of pauses that fell this far behind (the process was stopped, the machine busy)
// starts afresh rather than rush through the pauses it missed.
constexpr auto kMaxPauseLag = std::chrono::milliseconds(100);

constexpr std::uint8_t kTerminalEnter = '\r';
constexpr std::uint8_t kPipedLineEnd = '\n';

// What ReadKey gives for a key, one code a call: a character's bytes, or 0 and the scan code.
std::string CodesOf(const Key& key) {
  if (key.HasCharacter()) return key.text;
  return {'\0', static_cast<char>(key.scan_code)};
}

}  // namespace

Console::Console(ConsoleIo& io)
    : io_(io), editor_(io.InputIsTerminal() ? kTerminalEnter : kPipedLineEnd) {}

void Console::ClearScreen() {
  ActOnBreak();
  if (const std::string_view clear = io_.ClearScreenSequence(); !clear.empty())
    output_.Write(clear);
}

void Console::WriteText(std::string_view text) {
  ActOnBreak();
  if (io_error_ != 0) return;  // console operations do nothing while an I/O error is pending
  output_.Write(text);
}

void Console::WriteLine(std::string_view text) {
  ActOnBreak();
  if (io_error_ != 0) return;
  std::string line(text);
  line += '\n';
  output_.Write(line);
}

void Console::WriteMessage(std::string_view line) {
  output_.WriteMessage(line);
}

int Console::PeekInputChar() {
  if (io_error_ != 0) return kEndOfInputChar;
  if (input_pos_ >= input_line_.size()) {
    std::optional<std::string> line = ReadEditedLine();
    if (!line) {
      SetInputEndedError();
      return kEndOfInputChar;
    }
    input_line_ = std::move(*line);
    input_line_ += '\n';
    input_pos_ = 0;
  }
  return static_cast<unsigned char>(input_line_[input_pos_]);
}

void Console::NextInputChar() {
  if (io_error_ == 0 && input_pos_ < input_line_.size()) ++input_pos_;
}

void Console::SkipLine() {
  for (;;) {
    const int next = PeekInputChar();
    if (io_error_ != 0) return;
    NextInputChar();
    if (next == '\n') return;
  }
}

std::string Console::ReadConsoleLine() {
  std::optional<std::string> line = ReadEditedLine();
  if (!line) {
    SetInputEndedError();
    return {};
  }
  return *line;
}

std::optional<std::string> Console::ReadEditedLine() {
  ActOnBreak();
  pause_deadline_.reset();
  FlushWindow();
  editor_.Begin();
  bool began = false;
  for (;;) {
    if (!keys_.empty()) {
      Key key = std::move(keys_.front());
      keys_.pop_front();
      began = true;
      std::string echo;
      const bool ended = editor_.Apply(key, echo);
      if (!echo.empty()) output_.Write(echo);
      if (ended) {
        io_.LineEdited(editor_.Line());
        return editor_.Line();
      }
    } else if (input_ended_) {
      if (!began) return std::nullopt;
      // The last line of piped input may lack its line end; it still counts as a line.
      std::string echo;
      editor_.End(echo);
      output_.Write(echo);
      io_.LineEdited(editor_.Line());
      return editor_.Line();
    } else {
      FillQueue(Clock::time_point::max());
      if (io_.TakeContinued()) {
        std::string shown;
        editor_.Redraw(shown);
        output_.Write(shown);
      }
    }
    ActOnBreak();
  }
}

int Console::ReadKey() {
  ActOnBreak();
  pause_deadline_.reset();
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

void Console::Delay(int milliseconds) {
  const Clock::time_point now = io_.Now();
  // A pause starts where the last one ended, so the time spent drawing between pauses is part
  // of the pause and a run of pauses keeps its total length.
  Clock::time_point start = now;
  if (pause_deadline_ && *pause_deadline_ + kMaxPauseLag >= now) start = *pause_deadline_;
  const Clock::time_point deadline = start + std::chrono::milliseconds(std::max(milliseconds, 0));
  pause_deadline_ = deadline;

  FlushWindow();
  // Typed keys are read into the queue during the pause, so they keep their place among the
  // window's keys. Piped input is read only when a line or a key is asked for.
  if (io_.InputIsTerminal()) {
    while (io_.Now() < deadline && FillQueue(deadline)) {
    }
  }
  SleepUntil(deadline);
}

void Console::SleepUntil(Clock::time_point deadline) {
  for (;;) {
    io_.WaitUntil(deadline, Watched());
    LookAtWindow();
    if (io_.Now() >= deadline) return;
  }
}

bool Console::FillQueue(Clock::time_point deadline) {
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
  if (byte == ConsoleIo::kInputEnd) input_ended_ = true;
  return !input_ended_;
}

int Console::NextByte(Clock::time_point deadline) {
  if (window_ == nullptr) return io_.ReadByte(deadline, WatchedWindow{});
  // Bytes already read come before the window's keys, as they arrived first.
  const int at_hand = io_.ReadByte(Clock::time_point::min(), WatchedWindow{});
  if (at_hand >= 0) return at_hand;
  // The window's keys and breaks may have come before the end of input: they are taken first.
  if (LookAtWindow() || at_hand == ConsoleIo::kInputEnd) return at_hand;
  return io_.ReadByte(deadline, Watched());
}

bool Console::LookAtWindow() {
  if (window_ == nullptr) return false;
  const WindowEvents events = window_->TakeEvents();
  if (events.closed) BreakNow();
  for (const Key& key : events.keys) PushKey(key);
  if (events.break_requested) RequestBreak();
  return !events.Empty();
}

WatchedWindow Console::Watched() const {
  if (window_ == nullptr) return WatchedWindow{};
  return WatchedWindow{true, window_->EventFd()};
}

void Console::SetIoError(int code, std::string reason) {
  io_error_ = code;
  io_error_reason_ = std::move(reason);
}

void Console::SetInputEndedError() {
  // Input that ended fails as a text that is not a number.
  SetIoError(kInvalidNumericFormat, std::string(kInputEndedReason));
}

int Console::IoError() const {
  return io_error_;
}

void Console::CheckIo() {
  if (io_error_ == 0) return;
  const int code = io_error_;
  io_error_ = 0;
  throw RunError(code, std::exchange(io_error_reason_, {}));
}

void Console::WriteRunError(int code, std::string_view location) {
  std::string number = std::to_string(code);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  std::string message = "Runtime error ";
  message += number;
  message += " at ";
  message += location;
  message += ".\n";
  output_.Write(message);
}

void Console::AttachWindow(ConsoleWindow* window) {
  window_ = window;
}

void Console::FlushWindow() {
  if (window_ != nullptr) window_->Flush();
}

void Console::PushKey(const Key& key) {
  keys_.push_back(key);
}

void Console::RequestBreak() {
  break_requested_ = true;
}

void Console::ActOnBreak() {
  if (io_.TakeInterrupt()) break_requested_ = true;
  if (break_requested_) BreakNow();
}

void Console::BreakNow() {
  break_requested_ = false;
  keys_.clear();
  rest_of_key_.clear();
  decoder_.Reset();
  io_.DiscardTypedAhead();
  output_.Write("^C\n");
  throw Halt(kBreakStatus);
}

}  // namespace dampplot
