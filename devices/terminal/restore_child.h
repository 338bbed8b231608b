// The child process that writes what a terminal that has stopped reading did not take from a
// signal's handler (graphics mode left, the signal's line), once it reads again, so that the
// process the handler ran in can end at once. The child keeps of that process only what it
// writes to: the terminal's descriptors and its pipe, not the window's connection or a lock
// the process was started under, so both go when the process does. It writes what it is owed
// in one write() once it has been given all of it, so that nothing another process writes once
// this one has ended (the shell's prompt) can come in between. SIGTERM, SIGHUP and SIGINT end
// it, after a last try of what puts the terminal back.
#pragma once

#include <unistd.h>

#include <string_view>

#include "devices/terminal/bounded_write.h"

namespace dampplot {

// What a handler writes: what puts the terminal back (graphics mode left), which the child tries
// once more when it is told to end, or a message for the person at the terminal.
enum class HandlerText { kPutsTerminalBack, kMessage };

struct RestoreChild {
  // The descriptors handlers write to (standard output, and standard error as the program found
  // it): the only ones the child keeps besides its pipes.
  int outputs[2] = {STDOUT_FILENO, STDERR_FILENO};
  // To the child, and from it the word that it has begun its write; -1 while there is none.
  int pipe = -1;
  int writing = -1;

  // Nothing more is handed on: the child writes all it was given once the terminal reads, and
  // this waits (100 ms at most) until that write has begun, so that whatever is written after
  // it comes after it on the terminal. Async-signal-safe.
  void Stop();
};

// A handler's write: within kHandlerWriteMs; what a terminal that has stopped reading did not
// take by then, and every handler's write after it, `child` writes in their order once the
// terminal reads again and it has been stopped (or this process has ended). kDone when written
// or handed on so; kFailed when there is nothing to write to. Async-signal-safe.
BoundedWrite WriteFromHandler(RestoreChild& child, int fd, std::string_view bytes,
                              HandlerText kind);

}  // namespace dampplot
