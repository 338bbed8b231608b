// Writing from a signal handler to a terminal that may have stopped reading (a stalled link,
// a paused terminal, Ctrl+S): the handler must not wait for it, or the signal that is to end
// the process never does.
#pragma once

#include <cstddef>

namespace dampplot {

// How long a handler's write may wait for the terminal to take the bytes.
inline constexpr int kHandlerWriteMs = 200;

// Writes `size` bytes to `fd` without ever blocking longer than `milliseconds` in all: the
// descriptor is made non-blocking for the time of the call and waited on with poll(). True when
// everything was written; what the terminal has not taken by then is dropped. Async-signal-safe.
bool WriteWithin(int fd, const char* bytes, std::size_t size, int milliseconds);

}  // namespace dampplot
