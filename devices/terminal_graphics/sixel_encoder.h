// Sixel images of the framebuffer for a terminal that shows sixel graphics. Every image is
// anchored at the top-left corner of the terminal's screen (sixel display mode), one terminal
// pixel per framebuffer pixel; an image of part of the screen skips the bands above it and the
// columns left of it, and leaves every pixel outside it as the terminal shows it.
#pragma once

#include <cstdint>
#include <string>

#include "devices/terminal_graphics/terminal_images.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// A sixel image is drawn in bands of this many pixel rows.
inline constexpr int kSixelBandHeight = 6;

// A colour channel 0..255 as sixel colours give it: whole percent, the nearest one.
int SixelPercent(std::uint8_t channel);

// `area` grown to whole sixel bands, the part of the screen an image of it repaints.
DirtyRect SixelImageArea(const DirtyRect& area);

// One complete image (DCS ... ST) of the framebuffer's pixels in SixelImageArea(area); the
// colour registers of the palette colours it uses are defined once, at its start. `area` must
// not be empty. Given what the terminal shows, only the pixels that differ from it are painted,
// in the bands they lie in, and the others left transparent: nothing at all when none differs.
std::string EncodeSixel(const Framebuffer& frame, const DirtyRect& area,
                        const Framebuffer* shown = nullptr);

// Sixel images of the screen: the whole one first, then the pixels each change made differ
// from what the terminal shows.
class SixelImages final : public TerminalImages {
 public:
  std::string Whole(const Framebuffer& frame) override;
  std::string Update(const Framebuffer& frame, const DirtyRect& area) override;

 private:
  Framebuffer shown_;
};

}  // namespace dampplot
