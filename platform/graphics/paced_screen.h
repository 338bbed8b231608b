// A screen a person watches (a window, the page's canvas, the terminal itself): the drawing is
// paced at the fill rate and shown at most kPresentsPerSecond times a second (DrawPacer), and
// while graphics mode is on the screen is the window the console's waits look at. What every
// such screen does is written here once; a device adds how it opens and closes, how it paints an
// area of the framebuffer, and the events it has.
#pragma once

#include <string>

#include "platform/console/console_window.h"
#include "platform/console/sleep_clock.h"
#include "platform/graphics/draw_pacer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

class PacedScreen : public Screen, public ConsoleWindow, protected DrawPacer::Target {
 public:
  // What a wait of the console shows of the drawing not shown yet.
  enum class WaitShows {
    // All of it, at once: a present costs a window little.
    kAll,
    // What the rate limit allows, the rest at a later look during the wait: each present to a
    // terminal is an image sent down its line, and a curve pauses 71 times a second.
    kWhatIsDue,
  };

  // Drawing is paced on `clock`, the console's.
  PacedScreen(SleepClock& clock, WaitShows wait_shows, PacerSleepGrain grain = kProcessSleepGrain)
      : pacer_(clock, *this, grain), wait_shows_(wait_shows) {}

  // Screen. Each drawing call goes to the pacer, which presents the progress when it is due.
  bool Open(const std::string& title) final;
  void Close() final;
  bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) final;
  ConsoleWindow* Window() final { return this; }

  // ConsoleWindow. Before a wait, and at each look at the events during one, the drawing is
  // shown as WaitShows says: the drawing's calls and the console's waits are the only times a
  // present comes.
  int EventFd() const override { return -1; }
  WindowEvents TakeEvents() final;
  void Flush() final;

  // Running totals since Open, for measurements.
  const DrawPacer::Stats& GetStats() const { return pacer_.GetStats(); }

 protected:
  // The device's own part. OpenDevice shows the screen, or gives false (OpenFailure says why);
  // CloseDevice takes it away again.
  virtual bool OpenDevice(const std::string& title) = 0;
  virtual void CloseDevice() = 0;
  // The device's events since the last look (keys, a break, a close), without waiting.
  virtual WindowEvents DeviceEvents() { return {}; }
  // Called before the drawing is shown, at each drawing call and each wait: a device that has
  // stopped showing the picture by itself (a terminal handed back by a stop) shows it whole
  // again here.
  virtual void BeforeShowing() {}
  // DrawPacer::Target: Present paints an area of Frame(). AfterSleep, after each sleep of a long
  // drawing: false when the user has closed the device meanwhile.
  bool AfterSleep() override { return true; }

  // The framebuffer the drawing goes into: black until the first drawing call after Open.
  const Framebuffer& Frame() const;
  // The device has just painted the whole of Frame() by itself (opened, resized, exposed).
  void ShownWhole() { pacer_.ShownWhole(); }

 private:
  // The one way a wait shows the drawing.
  void ShowBeforeWait();

  DrawPacer pacer_;
  WaitShows wait_shows_;
  // The graphics device's framebuffer, handed over with every drawing call since Open.
  const Framebuffer* frame_ = nullptr;
};

}  // namespace dampplot
