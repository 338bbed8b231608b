#include "devices/terminal/bounded_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace dampplot {
namespace {

// How long the process waits for the child that takes over its writes to begin.
constexpr int kChildStartMs = 100;
constexpr long kChildInWriteNs = 5'000'000;
// The longest write handed on: the handlers' texts are short.
constexpr std::size_t kMaxHandedOn = 256;

struct HandedOn {
  int fd;
  std::size_t size;
};

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1'000'000L;
}

// Writes all of `bytes`, waiting as long as it takes (also while the process it was forked from
// has the shared terminal non-blocking for a bounded write of its own).
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      poll(&output, 1, -1);
    } else if (written == 0 || errno != EINTR) {
      return;  // the terminal is gone
    }
  }
}

bool ReadAll(int fd, void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The child: the rest of the write, then each write handed on after it, in order; it ends when
// the process it was forked from has ended (the pipe's end).
[[noreturn]] void WriteHandedOn(int fd, std::string_view rest, int handed_on, int started) {
  [[maybe_unused]] const ssize_t told = write(started, "s", 1);
  close(started);
  WriteAll(fd, rest);
  HandedOn next{};
  char bytes[kMaxHandedOn];
  while (ReadAll(handed_on, &next, sizeof next) && next.size <= sizeof bytes &&
         ReadAll(handed_on, bytes, next.size)) {
    WriteAll(next.fd, std::string_view(bytes, next.size));
  }
  _exit(0);
}

// Starts the child with the rest of the write; false when it cannot be started.
bool HandOn(RestoreChild& child_started, int fd, std::string_view rest) {
  int handed_on[2];
  int started[2];
  if (pipe(handed_on) != 0) return false;
  if (pipe(started) != 0) {
    close(handed_on[0]);
    close(handed_on[1]);
    return false;
  }
  const pid_t child = _Fork();
  if (child == 0) {
    close(handed_on[1]);
    close(started[0]);
    WriteHandedOn(fd, rest, handed_on[0], started[1]);
  }
  close(handed_on[0]);
  close(started[1]);
  if (child < 0) {
    close(handed_on[1]);
    close(started[0]);
    return false;
  }
  // The child's write is to come before anything the shell writes once this process has ended.
  pollfd begun{started[0], POLLIN, 0};
  poll(&begun, 1, kChildStartMs);
  close(started[0]);
  const timespec in_write{0, kChildInWriteNs};
  nanosleep(&in_write, nullptr);
  child_started.pipe = handed_on[1];
  return true;
}

void SendOn(const RestoreChild& child, int fd, std::string_view bytes) {
  char message[sizeof(HandedOn) + kMaxHandedOn];
  const HandedOn header{fd, std::min(bytes.size(), kMaxHandedOn)};
  std::memcpy(message, &header, sizeof header);
  std::memcpy(message + sizeof header, bytes.data(), header.size);
  // At most PIPE_BUF bytes: written whole.
  [[maybe_unused]] const ssize_t sent = write(child.pipe, message, sizeof header + header.size);
}

}  // namespace

void RestoreChild::Stop() {
  if (pipe < 0) return;
  close(pipe);
  pipe = -1;
}

BoundedWrite WriteFromHandler(RestoreChild& child, int fd, std::string_view bytes) {
  if (child.pipe >= 0) {
    SendOn(child, fd, bytes);
    return BoundedWrite::kDone;
  }
  const BoundedWrite outcome = WriteWithin(fd, bytes, kHandlerWriteMs);
  if (outcome == BoundedWrite::kTimedOut && HandOn(child, fd, bytes)) return BoundedWrite::kDone;
  return outcome;
}

BoundedWrite WriteWithin(int fd, std::string_view& bytes, int milliseconds) {
  const int saved_errno = errno;
  // The open file is the terminal's, shared with the shell: its flags are put back at once.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return BoundedWrite::kFailed;
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const long deadline = MonotonicMs() + milliseconds;
  BoundedWrite outcome = BoundedWrite::kDone;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      outcome = BoundedWrite::kFailed;
      break;
    }
    const long left = deadline - MonotonicMs();
    if (left <= 0) {
      outcome = BoundedWrite::kTimedOut;
      break;
    }
    pollfd output{fd, POLLOUT, 0};
    poll(&output, 1, static_cast<int>(left));
  }
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  return outcome;
}

}  // namespace dampplot
