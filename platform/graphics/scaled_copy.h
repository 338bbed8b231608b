// How the 640x480 picture fills a window: where it lies and at what scale, and the copy of a
// changed area into the window's pixels, in whatever pixel format the window has.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// The picture in a window: at the largest whole scale that fits (so every framebuffer pixel is
// a square of scale x scale window pixels and every line keeps one width), centred on black. A
// window smaller than 640x480 still shows the picture at scale 1, from its top left corner, and
// what does not fit is cut off: it is never shrunk.
struct ContentPlacement {
  int x = 0;
  int y = 0;
  int scale = 1;

  int Width() const { return kScreenWidth * scale; }
  int Height() const { return kScreenHeight * scale; }
};
ContentPlacement PlaceContent(int window_width, int window_height);

// A window's pixels: `bytes_per_pixel` 1 to 4, each pixel the value in the window's own format
// held in that many bytes of the machine's byte order.
struct PixelRows {
  std::uint8_t* pixels;
  int pitch;  // bytes from one row to the next
  int width;
  int height;
  int bytes_per_pixel;
};

// Copies `area` of `frame` into `rows` as placed, each palette index i written as colors[i],
// clipped to the rows' size.
void CopyScaled(const Framebuffer& frame, const DirtyRect& area, const ContentPlacement& placement,
                const std::array<std::uint32_t, 16>& colors, const PixelRows& rows);

}  // namespace dampplot
