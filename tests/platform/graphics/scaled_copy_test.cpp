// Where the picture lies in a window of any size, and the copy into window pixels of every
// width SDL may give: against a plain pixel-by-pixel model of the same rule.
#include "platform/graphics/scaled_copy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace dampplot {
namespace {

TEST(PlaceContent, LargestWholeScaleCentredAndNeverShrunk) {
  const struct {
    int width, height, x, y, scale;
  } cases[] = {
      {640, 480, 0, 0, 1},      {1280, 960, 0, 0, 2},     {1000, 600, 180, 60, 1},
      {800, 600, 80, 60, 1},    {1279, 960, 319, 240, 1},  // one column short of scale 2
      {1920, 1080, 320, 60, 2}, {2000, 1500, 40, 30, 3},  {500, 400, 0, 0, 1},
      {300, 900, 0, 210, 1},  // smaller: top left, cut off
  };
  for (const auto& c : cases) {
    const ContentPlacement placed = PlaceContent(c.width, c.height);
    EXPECT_EQ(placed.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(placed.y, c.y) << c.width << "x" << c.height;
    EXPECT_EQ(placed.scale, c.scale) << c.width << "x" << c.height;
  }
}

// A pixel value as `bytes` bytes in memory, read back the same way.
std::uint32_t Load(const std::uint8_t* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (bytes - 1 - i);
    value |= static_cast<std::uint32_t>(at[i]) << shift;
  }
  return value;
}

TEST(CopyScaled, EveryPixelWidthShowsTheAreaAsPlaced) {
  Framebuffer frame;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      frame.At(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
  }
  std::array<std::uint32_t, 16> colors{};
  for (int i = 0; i < 16; ++i)
    colors[i] = 0x010203u * static_cast<std::uint32_t>(i + 1) + 0x7f0000u;

  const struct {
    std::string what;
    int width, height;
    DirtyRect area;
  } windows[] = {
      {"scale 2, centred", 1400, 1000, {100, 50, 300, 200}},
      {"scale 1, whole picture", 800, 600, DirtyRect::Whole()},
      {"smaller than the picture", 500, 400, {400, 300, 639, 479}},  // partly cut off
      {"scale 3, one pixel", 1920, 1440, {639, 479, 639, 479}},
  };
  constexpr std::uint8_t kUntouched = 0xEE;
  for (int bytes = 1; bytes <= 4; ++bytes) {
    for (const auto& w : windows) {
      SCOPED_TRACE(w.what + ", " + std::to_string(bytes) + " bytes a pixel");
      const int pitch = w.width * bytes + 5;  // rows padded, as surfaces may be
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * w.height, kUntouched);
      const ContentPlacement placed = PlaceContent(w.width, w.height);
      CopyScaled(frame, w.area, placed, colors, {pixels.data(), pitch, w.width, w.height, bytes});

      const std::uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
      const std::uint32_t untouched = Load(std::vector<std::uint8_t>(4, kUntouched).data(), bytes);
      int wrong = 0;
      for (int wy = 0; wy < w.height && wrong < 5; ++wy) {
        for (int wx = 0; wx < w.width && wrong < 5; ++wx) {
          const int sx = (wx - placed.x) / placed.scale;
          const int sy = (wy - placed.y) / placed.scale;
          const bool inside = wx >= placed.x && wy >= placed.y && sx >= w.area.x0 &&
                              sx <= w.area.x1 && sy >= w.area.y0 && sy <= w.area.y1;
          const std::uint32_t expected = inside ? colors[frame.At(sx, sy)] & mask : untouched;
          const std::uint32_t got =
              Load(&pixels[static_cast<std::size_t>(wy) * pitch + wx * bytes], bytes);
          if (got != expected) {
            ++wrong;
            ADD_FAILURE() << "window pixel " << wx << "," << wy << ": " << std::hex << got
                          << ", expected " << expected;
          }
        }
      }
      // The padding after each row is never written.
      for (int wy = 0; wy < w.height; ++wy) {
        for (int i = w.width * bytes; i < pitch; ++i) {
          ASSERT_EQ(pixels[static_cast<std::size_t>(wy) * pitch + i], kUntouched);
        }
      }
    }
  }
}

}  // namespace
}  // namespace dampplot
