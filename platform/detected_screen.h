// Graphics mode on the first device that is there, asked in order each time graphics mode is
// entered: a window where a window system answers, else the terminal itself. When none is
// there, each one's reason goes to standard error, one line each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace dampplot {

class DetectedScreen final : public Screen {
 public:
  struct Candidate {
    Screen& screen;
    std::string_view name;  // what it is to the user: "window", ...
  };
  explicit DetectedScreen(std::vector<Candidate> candidates) : candidates_(std::move(candidates)) {}

  bool Open(const std::string& title, KeySink& keys) override;
  void Close() override;
  void Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  WindowEvents* Events() override;
  std::string WhyNotOpen() const override { return why_not_; }

  // The device graphics are shown on, or nullptr outside graphics mode.
  Screen* Active() const { return active_; }

 private:
  std::vector<Candidate> candidates_;
  Screen* active_ = nullptr;
  std::string why_not_;
};

}  // namespace dampplot
