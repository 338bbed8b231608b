/*
 * Sends drawing calls and the console's waits through one pacer, borrowing the caller's
 * framebuffer by pointer from the first drawing call until Close.
 */
#include "platform/graphics/paced_screen.h"

namespace dampplot {

bool PacedScreen::Open(const std::string& title) {
  if (!OpenDevice(title)) return false;
  pacer_.Start();
  return true;
}

void PacedScreen::Close() {
  // Cleared before the device goes, so a wait from here on returns early and Frame() is black.
  frame_ = nullptr;
  CloseDevice();
}

bool PacedScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  // Set first, because painting in the steps below reads Frame().
  frame_ = &frame;
  BeforeShowing();
  return pacer_.Drawn(changed, pixel_ops);
}

WindowEvents PacedScreen::TakeEvents() {
  ShowBeforeWait();
  return DeviceEvents();
}

void PacedScreen::Flush() {
  ShowBeforeWait();
}

void PacedScreen::ShowBeforeWait() {
  if (frame_ == nullptr) return;  // nothing drawn since Open
  BeforeShowing();
  if (wait_shows_ == WaitShows::kAll) {
    pacer_.Flush();
  } else {
    // After what is left of the drawing's time, if any.
    pacer_.Drawn(DirtyRect::NoChange(), 0);
  }
}

const Framebuffer& PacedScreen::Frame() const {
  // Static, so the returned reference outlives the call.
  static const Framebuffer kBlack{};
  return frame_ != nullptr ? *frame_ : kBlack;
}

}  // namespace dampplot
