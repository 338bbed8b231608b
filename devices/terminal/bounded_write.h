// Writing from a signal handler to a terminal that may have stopped reading (a stalled link,
// a paused terminal, Ctrl+S): the handler must not wait for it, or the signal that is to end
// the process never does; and what it writes must still reach the terminal once it reads again.
#pragma once

#include <string_view>

namespace dampplot {

// How long a handler's write may wait for the terminal to take the bytes.
inline constexpr int kHandlerWriteMs = 200;

enum class BoundedWrite {
  kDone,      // everything written
  kTimedOut,  // the terminal took not all of it in time: it has stopped reading
  kFailed,    // nothing to write to (closed, hung up)
};

// Writes `bytes` to `fd` without ever blocking longer than `milliseconds` in all, and moves
// `bytes` past what was written: the descriptor is made non-blocking for the time of the call
// and waited on with poll(). Async-signal-safe.
BoundedWrite WriteWithin(int fd, std::string_view& bytes, int milliseconds);

// The child process that writes what a terminal that had stopped reading did not take from a
// handler, once it reads again: the pipe to it, -1 while there is none. It ends once the process
// it was forked from has ended, or closes the pipe (Stop), and it has written all it was given.
struct RestoreChild {
  int pipe = -1;

  void Stop();
};

// A handler's write: within kHandlerWriteMs; what a terminal that has stopped reading did not
// take by then, and every handler's write after it, `child` writes in their order once the
// terminal reads again, then ends (when the terminal is closed at last, too). kDone when written
// or handed on so; kFailed when there is nothing to write to. Async-signal-safe.
BoundedWrite WriteFromHandler(RestoreChild& child, int fd, std::string_view bytes);

}  // namespace dampplot
