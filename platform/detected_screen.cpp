/*
 * The first candidate that opens becomes active_, and later calls forward to it until Close;
 * refusals gather in why_not_ and are printed only when every candidate refuses.
 */
#include "platform/detected_screen.h"

#include <cstdio>

namespace dampplot {

bool DetectedScreen::Open(const std::string& title, KeySink& keys) {
  if (active_ != nullptr) return true;
  why_not_.clear();
  for (const Candidate& candidate : candidates_) {
    if (candidate.screen.Open(title, keys)) {
      active_ = &candidate.screen;
      // Earlier refusals no longer matter once a later device opens.
      why_not_.clear();
      return true;
    }
    std::string why = candidate.screen.WhyNotOpen();
    // An empty reason still gives a full line, ending in this text.
    if (why.empty()) why = "none can be shown here";
    why_not_ += "dampplot: no ";
    why_not_ += candidate.name;
    why_not_ += ": ";
    why_not_ += why;
    why_not_ += '\n';
  }
  std::fputs(why_not_.c_str(), stderr);
  std::fflush(stderr);
  return false;
}

void DetectedScreen::Close() {
  if (active_ == nullptr) return;
  active_->Close();
  active_ = nullptr;
}

void DetectedScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  if (active_ != nullptr) active_->Drawn(frame, changed, pixel_ops);
}

WindowEvents* DetectedScreen::Events() {
  return active_ != nullptr ? active_->Events() : nullptr;
}

}  // namespace dampplot
