/*
 * Writes to a descriptor for a limited time: it is switched to non-blocking, poll() waits while it
 * is full, and its flags and errno are put back after the loop. What was not written stays in the
 * caller's view.
 */
#include "devices/terminal/bounded_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace dampplot {
namespace {

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1'000'000L;
}

}  // namespace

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
    // The wait shrinks with each round: 150 ms into a limit of 200, poll() gets 50.
    const long left = deadline - MonotonicMs();
    if (left <= 0) {
      outcome = BoundedWrite::kTimedOut;
      break;
    }
    pollfd output{fd, POLLOUT, 0};
    // The result is not needed: ready, timed out or interrupted, the next write() and the clock
    // decide.
    poll(&output, 1, static_cast<int>(left));
  }
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  return outcome;
}

}  // namespace dampplot
