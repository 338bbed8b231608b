// The built-in 8x8 bitmap font: the printable ASCII characters 32..126, drawn for this device.
// Capitals and digits stand on rows 0..6 around column 3, so a glyph's middle is at (3, 3);
// descenders use row 7; column 7 is always blank and separates neighbouring cells.
#pragma once

#include <array>
#include <cstdint>

namespace dampplot {

inline constexpr int kGlyphSize = 8;
inline constexpr unsigned char kFirstGlyphChar = 32;
inline constexpr unsigned char kLastGlyphChar = 126;

// Eight rows, top first; bit 7 of a row is its leftmost pixel.
using GlyphRows = std::array<std::uint8_t, kGlyphSize>;

// The glyph of `c`; characters outside 32..126 have an empty glyph.
const GlyphRows& Glyph(unsigned char c);

}  // namespace dampplot
