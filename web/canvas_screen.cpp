/*
 * Shows an indexed framebuffer on the page's canvas and collects the keys and pointer moves made
 * there. Changed areas go out as RGBA bytes, and input is polled from the page when events are
 * asked for. The last pointer place is kept between calls, so a readout set later shows its text
 * at once.
 */
#include "web/canvas_screen.h"

#include "web/dom_keys.h"
#include "web/page_bridge.h"

namespace dampplot {

bool CanvasScreen::OpenDevice(const std::string&) {
  return page::ShowCanvas();
}

void CanvasScreen::SetPointerReadout(const PointerReadout* readout) {
  readout_ = readout;
  page::ShowReadout(readout_ != nullptr ? readout_->TextAt(pointer_x_, pointer_y_) : "");
}

void CanvasScreen::CloseDevice() {
  SetPointerReadout(nullptr);
  page::ShowTerminal();
}

void CanvasScreen::Present(const DirtyRect& area) {
  const Framebuffer& frame = Frame();
  // Both corners belong to the area, hence the + 1: columns 10 to 12 are 3 pixels, 12 bytes a row.
  const int width = area.x1 - area.x0 + 1;
  const int height = area.y1 - area.y0 + 1;
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::size_t at = 0;
  for (int y = area.y0; y <= area.y1; ++y) {
    for (int x = area.x0; x <= area.x1; ++x) {
      const Rgb& color = kStandardPalette[frame.At(x, y) & 15];
      rgba_[at++] = color.r;
      rgba_[at++] = color.g;
      rgba_[at++] = color.b;
      rgba_[at++] = 255;
    }
  }
  page::PaintCanvas(rgba_.data(), area.x0, area.y0, width, height);
}

WindowEvents CanvasScreen::DeviceEvents() {
  WindowEvents events;
  // TakePointer stands first in the test so that the stored place stays current even while no
  // readout is set.
  if (page::TakePointer(pointer_x_, pointer_y_) && readout_ != nullptr) {
    page::ShowReadout(readout_->TextAt(pointer_x_, pointer_y_));
  }
  page::CanvasKey key;
  while (page::TakeCanvasKey(key)) {
    const WindowKeyMeaning meaning =
        TranslateDomKey({key.key, key.code, key.ctrl, key.alt, key.shift, key.repeat});
    if (meaning.kind == WindowKeyMeaning::Kind::kBreak) {
      events.break_requested = true;
    } else if (meaning.kind == WindowKeyMeaning::Kind::kKey) {
      events.keys.push_back(meaning.key);
    }
  }
  return events;
}

}  // namespace dampplot
