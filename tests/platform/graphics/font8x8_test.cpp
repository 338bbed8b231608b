// The built-in font: every printable character has its own glyph, and the glyphs share the
// metrics that text placement on the screens relies on.
#include "platform/graphics/font8x8.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dampplot {
namespace {

bool Pixel(unsigned char c, int col, int row) {
  return (Glyph(c)[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0;
}

int TopRow(unsigned char c) {
  for (int row = 0; row < 8; ++row) {
    if (Glyph(c)[static_cast<std::size_t>(row)] != 0) return row;
  }
  return -1;
}

int BottomRow(unsigned char c) {
  for (int row = 7; row >= 0; --row) {
    if (Glyph(c)[static_cast<std::size_t>(row)] != 0) return row;
  }
  return -1;
}

TEST(Font8x8, EveryPrintableCharacterHasItsOwnGlyph) {
  std::map<GlyphRows, unsigned char> seen;
  for (unsigned c = kFirstGlyphChar; c <= kLastGlyphChar; ++c) {
    const GlyphRows& glyph = Glyph(static_cast<unsigned char>(c));
    const bool empty = glyph == GlyphRows{};
    EXPECT_EQ(empty, c == ' ') << "character " << c;
    const auto [where, added] = seen.emplace(glyph, static_cast<unsigned char>(c));
    EXPECT_TRUE(added) << "'" << static_cast<char>(c) << "' looks like '" << where->second << "'";
  }
}

TEST(Font8x8, CharactersOutsideThePrintableRangeAreBlank) {
  for (const unsigned c : {0u, 9u, 31u, 127u, 128u, 200u, 255u}) {
    EXPECT_EQ(Glyph(static_cast<unsigned char>(c)), GlyphRows{}) << c;
  }
}

TEST(Font8x8, CapitalsAndDigitsStandOnOneBaseline) {
  const std::string tall = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789bdfhklt";
  for (const char c : tall) {
    EXPECT_EQ(TopRow(static_cast<unsigned char>(c)), 0) << c;
    EXPECT_EQ(BottomRow(static_cast<unsigned char>(c)), 6) << c;
  }
  for (const char c : std::string("acemnorsuvwxz")) {
    EXPECT_EQ(TopRow(static_cast<unsigned char>(c)), 2) << c;
    EXPECT_EQ(BottomRow(static_cast<unsigned char>(c)), 6) << c;
  }
  for (const char c : std::string("gjpqy")) {
    EXPECT_EQ(BottomRow(static_cast<unsigned char>(c)), 7) << c << " has a descender";
  }
}

// The plot screen places "^" three pixels left of the vertical axis with its top on the axis's
// end, and ">" so that its cell ends at the horizontal axis's end, three pixels above it.
TEST(Font8x8, ArrowheadsPointAlongTheAxesTheyEnd) {
  EXPECT_TRUE(Pixel('^', 3, 0)) << "the tip of ^ on column 3, the top row";
  for (int row = 0; row < 8; ++row) {
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(Pixel('^', 3 - d, row), Pixel('^', 3 + d, row));
  }
  int tip = -1;
  for (int col = 0; col < 8; ++col) {
    if (Pixel('>', col, 3)) tip = col;
  }
  EXPECT_EQ(tip, 6) << "the tip of > on row 3, next to the cell's blank last column";
  for (int col = 0; col < 8; ++col) {
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(Pixel('>', col, 3 - d), Pixel('>', col, 3 + d));
  }
}

}  // namespace
}  // namespace dampplot
