/*
 * Drawing is copied into a picture of its own, and the pacer decides when the changed area of that
 * picture goes into the animation, stamped with the clock's time.
 */
#include "devices/animation/animation_screen.h"

#include <algorithm>

namespace dampplot {

bool AnimationScreen::Open(const std::string&) {
  open_ = true;
  pacer_.Start();
  shown_.pixels.fill(0);
  animation_.Show(shown_, DirtyRect::Whole(), clock_.Now());
  pacer_.ShownWhole();
  return true;
}

void AnimationScreen::Close() {
  if (open_) pacer_.Flush();
  open_ = false;
}

bool AnimationScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  if (!open_) return true;
  if (!changed.Empty()) {
    // Both edges belong to the rectangle: x0 = 3 and x1 = 5 copy 3 pixels a row.
    const auto width = static_cast<std::size_t>(changed.x1 - changed.x0 + 1);
    for (int y = changed.y0; y <= changed.y1; ++y) {
      const std::size_t from = static_cast<std::size_t>(y) * kScreenWidth + changed.x0;
      std::copy_n(frame.pixels.begin() + from, width, shown_.pixels.begin() + from);
    }
  }
  // Present reads shown_, not the caller's frame, so the copy must be done before the pacer can
  // call it.
  return pacer_.Drawn(changed, pixel_ops);
}

WindowEvents AnimationScreen::TakeEvents() {
  pacer_.Flush();
  return {};
}

void AnimationScreen::Present(const DirtyRect& area) {
  animation_.Show(shown_, area, clock_.Now());
}

}  // namespace dampplot
