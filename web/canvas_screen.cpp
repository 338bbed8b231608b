/*
 * Shows a palette-indexed frame on the page's canvas and collects pointer and key input from it.
 * Drawn remembers the frame and reports the change to the pacer; Present turns a rectangle of that
 * frame into RGBA bytes for the page. Open comes first, since a closed screen ignores drawing and
 * yields no events.
 */
#include "web/canvas_screen.h"

#include "web/dom_keys.h"
#include "web/page_bridge.h"

namespace dampplot {

bool CanvasScreen::Open(const std::string&) {
  if (!open_ && !page::ShowCanvas()) return false;
  open_ = true;
  pacer_.Start();
  return true;
}

void CanvasScreen::SetPointerReadout(const PointerReadout* readout) {
  readout_ = readout;
  page::ShowReadout(readout_ != nullptr ? readout_->TextAt(pointer_x_, pointer_y_) : "");
}

void CanvasScreen::Close() {
  if (!open_) return;
  open_ = false;
  frame_ = nullptr;
  SetPointerReadout(nullptr);
  page::ShowTerminal();
}

bool CanvasScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  if (!open_) return true;
  // Only the address is kept: the frame must outlive its use by Present, until Close or another
  // Drawn.
  frame_ = &frame;
  return pacer_.Drawn(changed, pixel_ops);
}

void CanvasScreen::Present(const DirtyRect& area) {
  if (frame_ == nullptr) return;
  // Both corners are inclusive: x0=10, x1=19 is 10 pixels wide, 40 bytes a row.
  const int width = area.x1 - area.x0 + 1;
  const int height = area.y1 - area.y0 + 1;
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::size_t at = 0;
  for (int y = area.y0; y <= area.y1; ++y) {
    for (int x = area.x0; x <= area.x1; ++x) {
      const Rgb& color = kStandardPalette[frame_->At(x, y) & 15];
      rgba_[at++] = color.r;
      rgba_[at++] = color.g;
      rgba_[at++] = color.b;
      rgba_[at++] = 255;
    }
  }
  page::PaintCanvas(rgba_.data(), area.x0, area.y0, width, height);
}

void CanvasScreen::Flush() {
  pacer_.Flush();
}

WindowEvents CanvasScreen::TakeEvents() {
  WindowEvents events;
  if (!open_) return events;
  pacer_.Flush();
  // The pointer is taken even without a readout, so SetPointerReadout can later start from the
  // latest position.
  if (page::TakePointer(pointer_x_, pointer_y_) && readout_ != nullptr) {
    page::ShowReadout(readout_->TextAt(pointer_x_, pointer_y_));
  }
  page::CanvasKey key;
  while (page::TakeCanvasKey(key)) {
    const WindowKeyMeaning meaning =
        TranslateDomKey({key.key, key.code, key.ctrl, key.alt, key.shift, key.repeat});
    if (meaning.kind == WindowKeyMeaning::Kind::kBreak) {
      // A break only sets the flag; keys queued before and after it are still delivered in order.
      events.break_requested = true;
    } else if (meaning.kind == WindowKeyMeaning::Kind::kKey) {
      events.keys.push_back(meaning.key);
    }
  }
  return events;
}

}  // namespace dampplot
