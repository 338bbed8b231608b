// The pace of drawing on a screen a person watches. Each drawing call takes a fixed time per
// pixel operation (kPixelOpsPerSecond; a text cell counts whole, as the graphics
// device reports it), and the screen shows what changed at most kPresentsPerSecond times a
// second. A screen device hands every drawing call to Drawn and shows what Present asks for;
// the pacer decides when, and sleeps on its clock meanwhile. It knows nothing of how
// a device shows pixels, so every real screen (window, browser canvas, terminal) paces alike.
#pragma once

#include <chrono>

#include "platform/console/sleep_clock.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// Drawing takes this many pixel operations per second on a screen a person watches.
inline constexpr long kPixelOpsPerSecond = 10'000'000;
// The screen shows the drawing at most this many times a second.
inline constexpr int kPresentsPerSecond = 60;

// How finely a screen's clock sleeps: debts shorter than `shortest_sleep` are left for the next
// drawing call, and drawing more than `idle_gap` behind its schedule means the program paused,
// so pacing starts afresh. A sleep that ends late by less than the gap loses no time.
struct PacerSleepGrain {
  SleepClock::Clock::duration shortest_sleep;
  SleepClock::Clock::duration idle_gap;
};
// A process sleeping on the monotonic clock wakes within a fraction of a millisecond.
inline constexpr PacerSleepGrain kProcessSleepGrain{std::chrono::milliseconds(1),
                                                    std::chrono::milliseconds(2)};

class DrawPacer {
 public:
  using Clock = SleepClock::Clock;

  // What the paced device does when the pacer asks.
  class Target {
   public:
    virtual ~Target() = default;
    // Shows `area` (framebuffer pixels, never empty) of what was drawn.
    virtual void Present(const DirtyRect& area) = 0;
    // Called after each sleep of a long drawing: false when the user has closed the device
    // meanwhile, so a close need not wait for the drawing to end.
    virtual bool AfterSleep() = 0;
  };

  // Running totals since Start, for measurements.
  struct Stats {
    long presents = 0;
    Clock::duration present_time{};
    Clock::duration longest_present{};
    long pixel_ops = 0;
  };

  DrawPacer(SleepClock& clock, Target& target, PacerSleepGrain grain = kProcessSleepGrain)
      : clock_(clock), target_(target), grain_(grain) {}

  // The screen has just opened: pacing starts afresh, nothing pending, totals cleared.
  void Start();
  // After each drawing call: what it changed (may be empty) and the pixel operations it took.
  // Returns once the drawing is done at the fill rate, having shown the progress meanwhile;
  // false, at once, when the target was closed during a sleep.
  bool Drawn(const DirtyRect& changed, long pixel_ops);
  // Shows what is pending now, whatever the rate limit (before the console waits).
  void Flush();
  // The device has just shown the whole framebuffer by itself (opened, resized, exposed).
  void ShownWhole() { pending_ = DirtyRect::NoChange(); }

  const Stats& GetStats() const { return stats_; }

 private:
  void Present();

  SleepClock& clock_;
  Target& target_;
  PacerSleepGrain grain_;
  // Changed since the last present, in framebuffer pixels.
  DirtyRect pending_ = DirtyRect::NoChange();
  // When the drawing handed over so far is done at the fill rate.
  Clock::time_point paced_until_{};
  Clock::time_point next_present_{};
  Stats stats_;
};

}  // namespace dampplot
