/*
 * Flushes pending keys, prompts, then reads single bytes until one ends the wait.
 */
#include "driver/hold_at_end.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace dampplot {

void HoldUntilEnter(int input_fd) {
  if (isatty(input_fd) == 0) return;
  tcflush(input_fd, TCIFLUSH);
  std::fprintf(stderr, "%s\n", kHoldPrompt);
  std::fflush(stderr);
  for (;;) {
    char byte = 0;
    const ssize_t got = read(input_fd, &byte, 1);
    // A signal interrupting the read is no answer, so the wait goes on.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == '\n' || byte == '\r') return;
  }
}

}  // namespace dampplot
