/*
 * Forwards the screen's calls to the first candidate that opens, held in active_ until Close.
 * Drawn, Window and SetPointerReadout go straight through active_, so they need an Open that
 * returned true before them.
 */
#include "platform/graphics/detected_screen.h"

namespace dampplot {

bool DetectedScreen::Open(const std::string& title) {
  failure_.clear();
  for (Screen* candidate : candidates_) {
    if (candidate->Open(title)) {
      active_ = candidate;
      // Reasons gathered from earlier candidates no longer count once one opens.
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
  if (active_ == nullptr) return;  // none opened: none to close
  active_->Close();
  active_ = nullptr;
}

bool DetectedScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  return active_->Drawn(frame, changed, pixel_ops);
}

ConsoleWindow* DetectedScreen::Window() {
  return active_->Window();
}

void DetectedScreen::SetPointerReadout(const PointerReadout* readout) {
  active_->SetPointerReadout(readout);
}

}  // namespace dampplot
