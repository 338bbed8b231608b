// Graphics mode on the first device that is there, asked in order each time graphics mode is
// entered: a window where a window system answers, else the terminal itself. When none is
// there, the failure tells each one's reason.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/screen.h"

namespace dampplot {

class DetectedScreen final : public Screen {
 public:
  // The devices to try, in order.
  explicit DetectedScreen(std::vector<Screen*> candidates) : candidates_(std::move(candidates)) {}

  bool Open(const std::string& title) override;
  void Close() override;
  bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  ConsoleWindow* Window() override;
  void SetPointerReadout(const PointerReadout* readout) override;
  // Each device's failure in turn, a line each; a device that was not there to ask (its failure
  // is empty) is left out.
  std::string OpenFailure() const override { return failure_; }

  // The device graphics are shown on while open, or nullptr.
  Screen* Active() const { return active_; }

 private:
  std::vector<Screen*> candidates_;
  Screen* active_ = nullptr;
  std::string failure_;
};

}  // namespace dampplot
