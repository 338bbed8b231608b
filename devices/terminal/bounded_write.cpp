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

bool WriteWithin(int fd, const char* bytes, std::size_t size, int milliseconds) {
  const int saved_errno = errno;
  // The open file is the terminal's, shared with the shell: its flags are put back at once.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const long deadline = MonotonicMs() + milliseconds;
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;  // nothing to write to
    const long left = deadline - MonotonicMs();
    if (left <= 0) break;
    pollfd output{fd, POLLOUT, 0};
    poll(&output, 1, static_cast<int>(left));
  }
  if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  return size == 0;
}

}  // namespace dampplot
