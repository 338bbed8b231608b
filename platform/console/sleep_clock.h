// A clock to sleep on: the console's, or a fake one that no real time passes on.
#pragma once

#include <chrono>

namespace dampplot {

class SleepClock {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SleepClock() = default;
  virtual Clock::time_point Now() = 0;
  // Sleeps until `deadline`; nothing but time passes meanwhile.
  virtual void SleepUntil(Clock::time_point deadline) = 0;
};

}  // namespace dampplot
