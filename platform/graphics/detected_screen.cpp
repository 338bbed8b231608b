#include "platform/graphics/detected_screen.h"

namespace dampplot {

bool DetectedScreen::Open(const std::string& title, KeySink& keys) {
  if (active_ != nullptr) return true;
  failure_.clear();
  for (Screen* candidate : candidates_) {
    if (candidate->Open(title, keys)) {
      active_ = candidate;
      failure_.clear();
      return true;
    }
    const std::string failure = candidate->OpenFailure();
    if (failure.empty()) continue;
    if (!failure_.empty()) failure_ += '\n';
    failure_ += failure;
  }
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
