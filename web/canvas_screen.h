// The graphics screen on the page: a 640x480 canvas shown in the terminal's place while
// graphics mode is on, painted from the framebuffer at the pace a person watching a window
// sees (PacedScreen), with the keys pressed on it going to the console. The page wakes the
// console's waits itself, so there is no descriptor to wait on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/sleep_clock.h"
#include "platform/graphics/paced_screen.h"

namespace dampplot {

// A browser's timers fire a few milliseconds late (4 ms at the least once they are chained), so
// the drawing sleeps in longer steps, and only a lag well beyond that counts as a pause.
inline constexpr PacerSleepGrain kBrowserTimerGrain{std::chrono::milliseconds(8),
                                                    std::chrono::milliseconds(12)};

class CanvasScreen final : public PacedScreen {
 public:
  // The pacer waits on `clock`; a wait shows all that was drawn.
  explicit CanvasScreen(SleepClock& clock)
      : PacedScreen(clock, WaitShows::kAll, kBrowserTimerGrain) {}

  // Screen. The one way Open fails: the browser gives no 2D context for the canvas.
  std::string OpenFailure() const override { return "the page's canvas cannot be drawn on"; }
  // The status line under the canvas reads out what lies under the pointer.
  void SetPointerReadout(const PointerReadout* readout) override;

 private:
  // PacedScreen
  bool OpenDevice(const std::string& title) override;
  void CloseDevice() override;
  WindowEvents DeviceEvents() override;
  void Present(const DirtyRect& area) override;

  const PointerReadout* readout_ = nullptr;
  int pointer_x_ = -1;  // where the pointer was last seen on the canvas
  int pointer_y_ = -1;
  std::vector<std::uint8_t> rgba_;  // the area being painted, as the canvas takes it
};

}  // namespace dampplot
