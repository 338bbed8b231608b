// Sixel images of the framebuffer for a terminal that shows sixel graphics, one terminal pixel
// per framebuffer pixel. An image is anchored at the top-left corner of the terminal's screen
// (sixel display mode) or, where that is shorter and does not scroll the screen, at the
// cursor, put on the first column of a text row (sixel scrolling mode); it skips the bands above
// what it paints and the columns left of it, and leaves every pixel it does not paint as the
// terminal shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/terminal_graphics/terminal_images.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// A sixel image is drawn in bands of this many pixel rows.
inline constexpr int kSixelBandHeight = 6;

// A colour channel 0..255 as sixel colours give it: whole percent, the nearest one.
int SixelPercent(std::uint8_t channel);

// Images placed at the cursor scroll with the text (scrolling mode); the others are anchored
// at the screen's top-left corner (display mode).
inline constexpr std::string_view kScrollingMode = "\x1b[?80l";
inline constexpr std::string_view kDisplayMode = "\x1b[?80h";

// `area` grown to whole sixel bands of an image whose top row is screen row `top`, the part of
// the screen an image of it repaints.
DirtyRect SixelImageArea(const DirtyRect& area, int top = 0);

// The pixels of `area` where `frame` differs from `shown`: their bounding box, or empty.
DirtyRect SixelChangedArea(const Framebuffer& frame, const DirtyRect& area,
                           const Framebuffer& shown);

// One complete image (DCS ... ST) of the framebuffer's pixels in SixelImageArea(area, top),
// its first band at screen row `top` (at most area.y0); the colour registers of the palette
// colours it uses are defined once, at its start, and a colour is selected only where the
// colour changes. `area` must not be empty. Given what the
// terminal shows, only the pixels that differ from it are painted, in the bands they lie in,
// and the others left transparent: nothing at all when none differs.
std::string EncodeSixel(const Framebuffer& frame, const DirtyRect& area,
                        const Framebuffer* shown = nullptr, int top = 0);

// Sixel images of the screen: the whole one first, then the pixels each change made differ
// from what the terminal shows.
class SixelImages final : public TerminalImages {
 public:
  // The terminal's cell height in pixels and its text rows, for images placed at a row; 0
  // when not known: every image is then anchored at the top.
  void SetTextRows(int cell_height, int rows) {
    cell_height_ = cell_height;
    rows_ = rows;
  }

  std::string Whole(const Framebuffer& frame) override;
  std::string Update(const Framebuffer& frame, const DirtyRect& area) override;

 private:
  Framebuffer shown_;
  int cell_height_ = 0, rows_ = 0;
  bool scrolling_ = false;  // the terminal is in scrolling mode
};

}  // namespace dampplot
