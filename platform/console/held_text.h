// The console's text while the terminal shows graphics: text written then (a run-time error,
// the break's "^C") would land on the picture and vanish with the alternate screen, so it is
// held and written once the terminal shows text again. The console writes through it; the
// screen on the terminal holds and releases it.
#pragma once

#include <string>
#include <string_view>

#include "platform/console/console_io.h"

namespace dampplot {

class HeldText {
 public:
  explicit HeldText(ConsoleIo& io) : io_(io) {}

  // From Hold until Release, writes are kept; Release writes them, in order.
  void Hold() { holding_ = true; }
  void Release();

  // To the console's output now, or later while held.
  void Write(std::string_view bytes);

 private:
  ConsoleIo& io_;
  bool holding_ = false;
  std::string held_;
};

}  // namespace dampplot
