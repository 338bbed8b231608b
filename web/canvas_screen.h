// The graphics screen on the page: a 640x480 canvas shown in the terminal's place while
// graphics mode is on, painted from the framebuffer at the pace a person watching a window
// sees, with the keys pressed on it going to the console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/key_sink.h"
#include "platform/graphics/draw_pacer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// A browser's timers fire a few milliseconds late (4 ms at the least once they are chained), so
// the drawing sleeps in longer steps, and only a lag well beyond that counts as a pause.
inline constexpr PacerSleepGrain kBrowserTimerGrain{std::chrono::milliseconds(8),
                                                    std::chrono::milliseconds(12)};

class CanvasScreen final : public Screen, public WindowEvents, private DrawPacer::Target {
 public:
  // The pacer waits on `clock`.
  explicit CanvasScreen(ConsoleIo& clock) : pacer_(clock, *this, kBrowserTimerGrain) {}

  // Screen
  bool Open(const std::string& title, KeySink& keys) override;
  // The one way Open fails: the browser gives no 2D context for the canvas.
  std::string OpenFailure() const override { return "the page's canvas cannot be drawn on"; }
  void Close() override;
  void Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  WindowEvents* Events() override { return open_ ? this : nullptr; }

  // WindowEvents: the page wakes the console's waits itself, so there is no descriptor.
  int EventFd() const override { return -1; }
  int PumpEvents(KeySink& sink) override;
  void Flush() override;

 private:
  // DrawPacer::Target
  void Present(const DirtyRect& area) override;
  void AfterSleep() override {}

  DrawPacer pacer_;
  bool open_ = false;
  const Framebuffer* frame_ = nullptr;  // the device's, handed over with every drawing call
  std::vector<std::uint8_t> rgba_;      // the area being painted, as the canvas takes it
};

}  // namespace dampplot
