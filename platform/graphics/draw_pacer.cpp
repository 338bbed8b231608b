/*
 * Each drawing call pushes paced_until_ further ahead, and Drawn sleeps until the clock catches
 * up, presenting gathered changes whenever that is due; what is left pending waits for a later
 * call or Flush.
 */
#include "platform/graphics/draw_pacer.h"

#include <algorithm>

namespace dampplot {
namespace {

constexpr auto kPresentInterval = std::chrono::nanoseconds(1'000'000'000 / kPresentsPerSecond);
// 100 ns each, so 50,000 pixel operations take 5 ms.
constexpr auto kTimePerPixelOp = std::chrono::nanoseconds(1'000'000'000 / kPixelOpsPerSecond);

}  // namespace

void DrawPacer::Start() {
  stats_ = {};
  pending_ = DirtyRect::NoChange();
  paced_until_ = clock_.Now();
  next_present_ = paced_until_;
}

void DrawPacer::Present() {
  if (pending_.Empty()) return;
  const Clock::time_point start = clock_.Now();
  const DirtyRect area = pending_;
  pending_ = DirtyRect::NoChange();
  target_.Present(area);
  const Clock::time_point end = clock_.Now();
  ++stats_.presents;
  stats_.present_time += end - start;
  stats_.longest_present = std::max(stats_.longest_present, end - start);
  // Counted from the start, so the time a present takes is not added to the interval.
  next_present_ = start + kPresentInterval;
}

void DrawPacer::Flush() {
  Present();
}

// The program waits until the drawing handed over is done at the fill rate, and the
// screen shows the progress whenever a present is due meanwhile.
bool DrawPacer::Drawn(const DirtyRect& changed, long pixel_ops) {
  pending_.Add(changed);
  stats_.pixel_ops += pixel_ops;
  Clock::time_point now = clock_.Now();
  // Without this, a pause would leave the schedule in the past and the next drawing would run
  // unpaced until it caught up.
  if (paced_until_ + grain_.idle_gap < now) paced_until_ = now;
  paced_until_ += pixel_ops * kTimePerPixelOp;
  for (;;) {
    if (!pending_.Empty() && now >= next_present_) Present();
    // The small debt stays in paced_until_, so many short calls still add up to a sleep.
    if (paced_until_ - now < grain_.shortest_sleep) return true;
    Clock::time_point wake = paced_until_;
    if (!pending_.Empty()) wake = std::min(wake, next_present_);
    clock_.SleepUntil(wake);
    if (!target_.AfterSleep()) return false;
    now = clock_.Now();
  }
}

}  // namespace dampplot
