// The console's text out: ClearScreen, WriteText and WriteLine, which first act upon a pending
// break; and the program's own lines beside them, the run-time error message and a line of
// diagnosis on standard error.
#pragma once

#include <string_view>

#include "platform/console/console_io.h"
#include "platform/console/console_keys.h"
#include "platform/console/held_text.h"
#include "platform/console/pending_io_error.h"

namespace dampplot {

class ConsoleText {
 public:
  // Writes to `output`; `keys` holds the break, `io_error` the I/O error that silences writes.
  ConsoleText(ConsoleIo& io, HeldText& output, ConsoleKeys& keys, const PendingIoError& io_error)
      : io_(io), output_(output), keys_(keys), io_error_(io_error) {}

  // Clears the screen and homes the cursor; on a pipe, or a terminal that cannot, it writes
  // nothing.
  void ClearScreen();
  // Text at the cursor, visible at once. Writes nothing while an I/O error is pending.
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text = {});

  // One line of diagnosis on standard error (the console's text stays as it is).
  void WriteMessage(std::string_view line) { output_.WriteMessage(line); }
  // The run-time error message: "Runtime error NNN at LOCATION." and a line end.
  void WriteRunError(int code, std::string_view location);

 private:
  ConsoleIo& io_;
  HeldText& output_;
  ConsoleKeys& keys_;
  const PendingIoError& io_error_;
};

}  // namespace dampplot
