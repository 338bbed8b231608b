// Writing from a signal handler to a terminal that may have stopped reading (a stalled link,
// a paused terminal, Ctrl+S): the handler must not wait for it, or the signal that is to end
// the process never does; what it did not write is handed on (restore_child.h).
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

}  // namespace dampplot
