/*
 * Chooses where the 640x480 picture sits in a window, then writes a changed area of it there as
 * squares of window pixels. The placement from PlaceContent is passed to CopyScaled, which picks
 * the CopyRows instance for the pixel size. CopyRows clips to the window, fills one window row per
 * framebuffer row through Store and duplicates it downwards.
 */
#include "platform/graphics/scaled_copy.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dampplot {
namespace {

template <int kBytes>
void Store(std::uint8_t* at, std::uint32_t value) {
  if constexpr (kBytes == 1) {
    *at = static_cast<std::uint8_t>(value);
  } else if constexpr (kBytes == 2) {
    const auto narrow = static_cast<std::uint16_t>(value);
    // memcpy, because the address need not be aligned for a 16-bit write.
    std::memcpy(at, &narrow, 2);
  } else if constexpr (kBytes == 3) {
    // Three bytes hold the value's low 24 bits in the machine's byte order.
    const bool little = std::endian::native == std::endian::little;
    at[0] = static_cast<std::uint8_t>(little ? value : value >> 16);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(little ? value >> 16 : value);
  } else {
    std::memcpy(at, &value, 4);
  }
}

template <int kBytes>
void CopyRows(const Framebuffer& frame, const DirtyRect& area, const ContentPlacement& placement,
              const std::array<std::uint32_t, 16>& colors, const PixelRows& rows) {
  const int s = placement.scale;
  // The window columns the area covers, clipped.
  const int wx0 = std::max(placement.x + area.x0 * s, 0);
  // area.x1 is inclusive, hence the + 1: at scale 2 and placement.x 320, columns 0 to 9 end at wx1
  // = 340, exclusive.
  const int wx1 = std::min(placement.x + (area.x1 + 1) * s, rows.width);
  if (wx0 >= wx1) return;
  const auto row_bytes = static_cast<std::size_t>(wx1 - wx0) * kBytes;
  for (int sy = area.y0; sy <= area.y1; ++sy) {
    const int wy0 = std::max(placement.y + sy * s, 0);
    const int wy1 = std::min(placement.y + (sy + 1) * s, rows.height);
    if (wy0 >= wy1) continue;
    std::uint8_t* first = rows.pixels + static_cast<std::ptrdiff_t>(wy0) * rows.pitch;
    for (int sx = area.x0; sx <= area.x1; ++sx) {
      // The mask keeps the index inside the 16 colours.
      const std::uint32_t color = colors[frame.At(sx, sy) & 15];
      const int left = placement.x + sx * s;
      for (int wx = std::max(left, wx0); wx < std::min(left + s, wx1); ++wx) {
        Store<kBytes>(first + static_cast<std::ptrdiff_t>(wx) * kBytes, color);
      }
    }
    // The other window rows of the same framebuffer row.
    for (int wy = wy0 + 1; wy < wy1; ++wy) {
      // Only the area's span is copied; pixels beside it in the row must stay as they are.
      std::memcpy(rows.pixels + static_cast<std::ptrdiff_t>(wy) * rows.pitch + wx0 * kBytes,
                  first + wx0 * kBytes, row_bytes);
    }
  }
}

}  // namespace

ContentPlacement PlaceContent(int window_width, int window_height) {
  ContentPlacement placement;
  // Whole division rounds down: 1920x1080 gives min(3, 2) = 2, so 1280x960 at x 320, y 60. A
  // window under 640x480 gives 0, raised to 1.
  placement.scale =
      std::max(1, std::min(window_width / kScreenWidth, window_height / kScreenHeight));
  placement.x = std::max(0, (window_width - placement.Width()) / 2);
  placement.y = std::max(0, (window_height - placement.Height()) / 2);
  return placement;
}

void CopyScaled(const Framebuffer& frame, const DirtyRect& area, const ContentPlacement& placement,
                const std::array<std::uint32_t, 16>& colors, const PixelRows& rows) {
  if (area.Empty()) return;
  switch (rows.bytes_per_pixel) {
    case 1:
      CopyRows<1>(frame, area, placement, colors, rows);
      break;
    case 2:
      CopyRows<2>(frame, area, placement, colors, rows);
      break;
    case 3:
      CopyRows<3>(frame, area, placement, colors, rows);
      break;
    case 4:
      CopyRows<4>(frame, area, placement, colors, rows);
      break;
    default:
      break;
  }
}

}  // namespace dampplot
