// The graphics screen on the page: a 640x480 canvas shown in the terminal's place while
// graphics mode is on, painted from the framebuffer at the pace a person watching a window
// sees, with the keys pressed on it going to the console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/console_window.h"
#include "platform/console/sleep_clock.h"
#include "platform/graphics/draw_pacer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// A browser's timers fire a few milliseconds late (4 ms at the least once they are chained), so
// the drawing sleeps in longer steps, and only a lag well beyond that counts as a pause.
inline constexpr PacerSleepGrain kBrowserTimerGrain{std::chrono::milliseconds(8),
                                                    std::chrono::milliseconds(12)};

class CanvasScreen final : public Screen, public ConsoleWindow, private DrawPacer::Target {
 public:
  // The pacer waits on `clock`.
  explicit CanvasScreen(SleepClock& clock) : pacer_(clock, *this, kBrowserTimerGrain) {}

  // Screen
  bool Open(const std::string& title) override;
  // The one way Open fails: the browser gives no 2D context for the canvas.
  std::string OpenFailure() const override { return "the page's canvas cannot be drawn on"; }
  void Close() override;
  bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  ConsoleWindow* Window() override { return open_ ? this : nullptr; }
  // The status line under the canvas reads out what lies under the pointer.
  void SetPointerReadout(const PointerReadout* readout) override;

  // ConsoleWindow: the page wakes the console's waits itself, so there is no descriptor.
  int EventFd() const override { return -1; }
  WindowEvents TakeEvents() override;
  void Flush() override;

 private:
  // DrawPacer::Target
  void Present(const DirtyRect& area) override;
  bool AfterSleep() override { return true; }

  DrawPacer pacer_;
  bool open_ = false;
  const Framebuffer* frame_ = nullptr;  // the device's, handed over with every drawing call
  const PointerReadout* readout_ = nullptr;
  int pointer_x_ = -1;  // where the pointer was last seen on the canvas
  int pointer_y_ = -1;
  std::vector<std::uint8_t> rgba_;  // the area being painted, as the canvas takes it
};

}  // namespace dampplot
