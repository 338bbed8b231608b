/*
 * Builds palette and transparency data as plain byte strings, without a chunk's length or CRC.
 */
#include "devices/png/png_palette.h"

#include "platform/graphics/framebuffer.h"

namespace dampplot {

std::string StandardPaletteChunk() {
  std::string data;
  for (const Rgb& colour : kStandardPalette) {
    data += {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
  }
  return data;
}

std::string AnimationPaletteChunk() {
  return StandardPaletteChunk() + std::string(3, '\0');
}

std::string AnimationTransparencyChunk() {
  // Opaque entries 0 to 15, so the zero appended next falls on index 16.
  std::string alpha(kTransparentIndex, '\xff');
  alpha += '\0';
  return alpha;
}

}  // namespace dampplot
