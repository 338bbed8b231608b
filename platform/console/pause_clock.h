// The pauses' clock: Delay(ms), placed on deadlines so that a run of pauses keeps its length.
#pragma once

#include <optional>

#include "platform/console/console_io.h"
#include "platform/console/console_keys.h"

namespace dampplot {

class PauseClock {
 public:
  // Pauses on the clock of `io`; the keys that come meanwhile go into `keys`' queue.
  PauseClock(ConsoleIo& io, ConsoleKeys& keys) : io_(io), keys_(keys) {}

  // A pause starts where the last one ended, so consecutive pauses do not drift; a key or line
  // read in between starts the chain afresh. The window's events and typed keys go into the key
  // queue meanwhile.
  void Delay(int milliseconds);

 private:
  using Clock = ConsoleIo::Clock;

  ConsoleIo& io_;
  ConsoleKeys& keys_;
  // Where the last pause ended; the next one is placed after it.
  std::optional<Clock::time_point> pause_deadline_;
};

}  // namespace dampplot
