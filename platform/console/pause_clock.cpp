#include "platform/console/pause_clock.h"

#include <algorithm>
#include <chrono>

namespace dampplot {
namespace {

// A chain of pauses that fell this far behind (the process was stopped, the machine busy)
// starts afresh rather than rush through the pauses it missed.
constexpr auto kMaxPauseLag = std::chrono::milliseconds(100);

}  // namespace

void PauseClock::Delay(int milliseconds) {
  if (keys_.TakeReadBegun()) pause_deadline_.reset();
  const Clock::time_point now = io_.Now();
  // A pause starts where the last one ended, so the time spent drawing between pauses is part
  // of the pause and a run of pauses keeps its total length.
  Clock::time_point start = now;
  if (pause_deadline_ && *pause_deadline_ + kMaxPauseLag >= now) start = *pause_deadline_;
  const Clock::time_point deadline = start + std::chrono::milliseconds(std::max(milliseconds, 0));
  pause_deadline_ = deadline;
  keys_.GatherUntil(deadline);
}

}  // namespace dampplot
