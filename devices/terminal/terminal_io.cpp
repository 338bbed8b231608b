#include "devices/terminal/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

#include "devices/terminal/terminal_description.h"
#include "devices/terminal/terminal_graphics_mode.h"
#include "devices/terminal/terminal_process_state.h"
#include "devices/terminal/terminal_signals.h"
#include "platform/console/outside_call.h"

namespace dampplot {
namespace {

// Ctrl+C as a terminal sends it.
constexpr int kInterruptByte = 0x03;

// A window without a descriptor to wait on is looked at this often.
constexpr int kWindowLookMs = 5;

// The most a single write() takes: more than one graphics command with its chunk of pixels.
constexpr std::size_t kMostWrittenAtOnce = 8192;
constexpr std::string_view kStringTerminator = "\x1b\\";

// The next part of `bytes` to write at once: up to the end of the first control string (a
// graphics command) that ends within kMostWrittenAtOnce bytes, else that many bytes.
std::string_view NextWritePiece(std::string_view bytes) {
  const std::string_view window = bytes.substr(0, kMostWrittenAtOnce);
  const std::size_t end = window.find(kStringTerminator);
  if (end == std::string_view::npos) return window;
  return bytes.substr(0, end + kStringTerminator.size());
}

timespec ToTimespec(ConsoleIo::Clock::time_point point) {
  const auto since_start = point.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_start);
  timespec result{};
  result.tv_sec = static_cast<time_t>(seconds.count());
  result.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_start - seconds).count());
  return result;
}

// Sleeps on the monotonic clock until `deadline`.
void SleepToDeadline(ConsoleIo::Clock::time_point deadline) {
  const timespec until = ToTimespec(deadline);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// Whole milliseconds from now to `deadline`, at most what poll() takes.
int WholeMillisecondsLeft(ConsoleIo::Clock::time_point now, ConsoleIo::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// A standard descriptor the program was started without is opened on /dev/null, so that nothing
// the program opens later (the window's connection) takes its number and is mistaken for the
// terminal: a closed input then reads as ended, a closed output takes the text.
void OpenMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

}  // namespace

TerminalIo::TerminalIo() : process_(std::make_unique<TerminalProcessState>()) {
  if (terminal_signals::Installed()) throw std::logic_error("one TerminalIo at a time");
  OpenMissingStandardDescriptors();
  message_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  output_is_terminal_ = isatty(STDOUT_FILENO) == 1;
  if (output_is_terminal_) clear_sequence_ = TerminalClearSequence(STDOUT_FILENO);

  terminal_signals::Install(*process_, message_fd_);
  termios original{};
  if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &original) == 0) {
    input_is_terminal_ = true;
    terminal_signals::EnterRawMode(*process_, original);
  }
}

TerminalIo::~TerminalIo() {
  terminal_signals::Uninstall(*process_);
  if (message_fd_ >= 0) close(std::exchange(message_fd_, -1));
}

void TerminalIo::Restore() {
  terminal_signals::LeaveRawMode(*process_);
}

void TerminalIo::Write(std::string_view bytes) {
  // The clear sequence homes the cursor: a message after it starts a line of its own.
  if (!bytes.empty()) output_at_line_start_ = bytes.back() == '\n' || bytes == clear_sequence_;
  const bool for_graphics = GraphicsShown();
  while (!bytes.empty() && !output_closed_) {
    const std::string_view piece = NextWritePiece(bytes);
    ssize_t written = 0;
    {
      // A stop waits for the piece: it hands the terminal back between commands, not in one.
      const terminal_signals::StopHeldBack whole_piece;
      // A terminal that has stopped reading holds the write: the interrupt key still ends the
      // run, as it does while the window system holds it. One that reads slowly takes each
      // piece well within the watchdog's time, so the break waits for the write instead.
      const OutsideCall may_block;
      written = write(STDOUT_FILENO, piece.data(), piece.size());
    }
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{STDOUT_FILENO, POLLOUT, 0};
      poll(&output, 1, -1);
    } else {
      output_closed_ = true;  // console writes never fail: the run goes on without its output
    }
    // A stop handed the terminal back meanwhile: the rest of the pictures would land on the
    // shell's screen. Once continued, the screen enters graphics mode and sends them whole.
    if (for_graphics && !GraphicsShown()) return;
  }
}

void TerminalIo::WriteMessage(std::string_view line) {
  std::string text;
  const bool beside_output = output_is_terminal_ && isatty(STDERR_FILENO) == 1;
  if (!output_at_line_start_ && beside_output) text = "\n";
  // A second message follows the first on the next line.
  if (beside_output) output_at_line_start_ = true;
  text.append(line);
  text += '\n';
  std::string_view bytes = text;
  while (!bytes.empty()) {
    const ssize_t written = write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to say it
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalIo::ReadInput() {
  const ssize_t count = read(STDIN_FILENO, buffer_.data(), buffer_.size());
  if (count > 0) {
    buffer_pos_ = 0;
    buffer_len_ = static_cast<std::size_t>(count);
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    input_ended_ = true;  // end of file, a hung-up terminal, no standard input at all
  }
}

int TerminalIo::ReadByte(Clock::time_point deadline, WatchedWindow window) {
  const auto nothing = [this] { return input_ended_ ? kInputEnd : kNoByte; };
  const bool bounded = deadline != Clock::time_point::max();
  for (;;) {
    int byte = kNoByte;
    if (put_back_pos_ < put_back_.size()) {
      byte = static_cast<unsigned char>(put_back_[put_back_pos_++]);
      if (put_back_pos_ == put_back_.size()) ClearPutBack();
    } else if (buffer_pos_ < buffer_len_) {
      byte = buffer_[buffer_pos_++];
    }
    if (byte == kInterruptByte && input_is_terminal_) {
      // The interrupt key that raised no signal (no controlling terminal, setsid): the break,
      // as the signal's.
      terminal_signals::NoteInterruptKey(*process_);
      return nothing();
    }
    if (byte >= 0) return byte;
    if (input_ended_ && !window.open) return kInputEnd;
    const Clock::time_point now = Now();
    if (bounded && now >= deadline) return nothing();

    int timeout_ms = -1;
    if (bounded) {
      timeout_ms = WholeMillisecondsLeft(now, deadline);
      if (timeout_ms == 0) {  // less than a millisecond left: poll() cannot wait that precisely
        SleepToDeadline(deadline);
        continue;
      }
    }
    if (window.open && window.event_fd < 0) {
      timeout_ms = timeout_ms < 0 ? kWindowLookMs : std::min(timeout_ms, kWindowLookMs);
    }

    pollfd fds[2];
    nfds_t count = 0;
    nfds_t input_index = 2;
    if (!input_ended_) {
      input_index = count;
      fds[count++] = {STDIN_FILENO, POLLIN, 0};
    }
    if (window.open && window.event_fd >= 0) fds[count++] = {window.event_fd, POLLIN, 0};

    // The interrupt key or a continue: the caller looks at the break flag and the line.
    if (terminal_signals::PollUntilWoken(*process_, fds, count, timeout_ms)) return nothing();
    if (input_index < count && fds[input_index].revents != 0) {
      ReadInput();
      if (input_ended_) return kInputEnd;
      continue;
    }
    // The window's descriptor is readable, or it is time to look at one without: the caller
    // looks at its events.
    if (window.open) return nothing();
  }
}

ConsoleIo::Clock::time_point TerminalIo::Now() {
  // The same clock clock_nanosleep() sleeps on.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

void TerminalIo::WaitUntil(Clock::time_point deadline, WatchedWindow window) {
  const Clock::time_point now = Now();
  if (now >= deadline) return;
  const int whole_ms = WholeMillisecondsLeft(now, deadline);
  if (!window.open || whole_ms == 0) {
    // Nothing to watch, or less than a millisecond left: sleep to the deadline itself.
    SleepToDeadline(deadline);
    return;
  }
  // Window events up to the whole milliseconds left; the caller sleeps the rest.
  pollfd events{window.event_fd, POLLIN, 0};
  if (window.event_fd >= 0) {
    poll(&events, 1, whole_ms);
  } else {
    poll(nullptr, 0, std::min(whole_ms, kWindowLookMs));
  }
}

bool TerminalIo::TakeContinued() {
  return terminal_signals::TakeContinued(*process_);
}

bool TerminalIo::TakeInterrupt() {
  return terminal_signals::TakeInterrupt(*process_);
}

void TerminalIo::DiscardTypedAhead() {
  if (!input_is_terminal_) return;
  buffer_pos_ = buffer_len_;
  ClearPutBack();
  tcflush(STDIN_FILENO, TCIFLUSH);
}

void TerminalIo::PutBack(std::string_view bytes) {
  // Once per question, not per byte: the bytes read already are dropped here.
  put_back_.replace(0, put_back_pos_, bytes);
  put_back_pos_ = 0;
}

void TerminalIo::ClearPutBack() {
  put_back_.clear();
  put_back_pos_ = 0;
}

void TerminalIo::AnswerStillDue() {
  process_->drop_input = 1;
}

void TerminalIo::SetGraphicsLeave(std::string_view leave) {
  process_->graphics.SetLeave(leave);
}

void TerminalIo::MarkGraphicsShown(TerminalGraphicsProtocol protocol) {
  process_->graphics.Mark(protocol);
}

void TerminalIo::MarkGraphicsLeft() {
  process_->graphics.Clear();
}

bool TerminalIo::GraphicsShown() const {
  return process_->graphics.Shown();
}

}  // namespace dampplot
