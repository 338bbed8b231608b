// The console's text while the terminal shows graphics: text written then (a run-time error and
// its reason, the break's "^C") would land on the picture and vanish with the alternate screen,
// so it is held and written once the terminal shows text again. The console writes through it; the
// screen on the terminal holds and releases it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console_io.h"

namespace dampplot {

class HeldText {
 public:
  explicit HeldText(ConsoleIo& io) : io_(io) {}

  // From Hold until Release, writes and messages are kept; Release writes them, in order.
  void Hold() { holding_ = true; }
  void Release();

  // To the console's output now, or later while held.
  void Write(std::string_view bytes);
  // A line for standard error, now or later while held.
  void WriteMessage(std::string_view line);

 private:
  struct Held {
    bool message;  // a line for standard error, else bytes for the console
    std::string text;
  };
  ConsoleIo& io_;
  bool holding_ = false;
  std::vector<Held> held_;
};

}  // namespace dampplot
