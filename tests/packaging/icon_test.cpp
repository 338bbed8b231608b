// The icon shrinks the plot's frame so that lines one pixel wide survive, the curves over the
// axes and the frame.
#include "packaging/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "display/plot_geometry.h"

namespace dampplot {
namespace {

TEST(PlotIcon, OnePixelLinesSurviveAndTheCurvesCoverTheAxes) {
  auto frame = std::make_unique<Framebuffer>();
  // The frame's outline, an axis one pixel wide, a curve pixel on the axis, and something
  // outside the frame that the icon must not show.
  for (int x = FrameLeft; x <= FrameRight; ++x) {
    frame->At(x, FrameTop) = frame->At(x, FrameBottom) = colors::kBlue;
  }
  for (int y = FrameTop; y <= FrameBottom; ++y) {
    frame->At(FrameLeft, y) = frame->At(FrameRight, y) = colors::kBlue;
  }
  constexpr int kAxisY = 267;
  for (int x = PlotLeft; x <= PlotRight; ++x) frame->At(x, kAxisY) = colors::kWhite;
  frame->At(300, kAxisY) = colors::kYellow;
  frame->At(301, kAxisY + 1) = colors::kRed;
  frame->At(10, 470) = colors::kLightGreen;  // the legend's row, below the frame

  const IndexedImage icon = PlotIcon(*frame);
  ASSERT_EQ(icon.width, kIconSize);
  ASSERT_EQ(icon.height, kIconSize);
  ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(kIconSize * kIconSize));

  // 463x403 frame pixels in blocks of 4: 116x101 icon pixels, centred on black.
  constexpr int kLeft = (kIconSize - 116) / 2;
  constexpr int kTop = (kIconSize - 101) / 2;
  EXPECT_EQ(icon.At(kLeft - 1, kTop + 50), colors::kBlack);
  EXPECT_EQ(icon.At(kLeft, kTop + 50), colors::kBlue);
  EXPECT_EQ(icon.At(kLeft + 115, kTop + 50), colors::kBlue);
  EXPECT_EQ(icon.At(kLeft + 116, kTop + 50), colors::kBlack);
  EXPECT_EQ(icon.At(kLeft + 50, kTop), colors::kBlue);
  EXPECT_EQ(icon.At(kLeft + 50, kTop + 100), colors::kBlue);

  const int axis_row = kTop + (kAxisY - FrameTop) / 4;
  EXPECT_EQ(icon.At(kLeft + 10, axis_row), colors::kWhite);
  EXPECT_EQ(icon.At(kLeft + 10, axis_row - 1), colors::kBlack);
  // The block holding yellow, red and white shows the curve drawn last.
  EXPECT_EQ(icon.At(kLeft + (300 - FrameLeft) / 4, axis_row), colors::kYellow);

  int green = 0;
  for (const std::uint8_t pixel : icon.pixels) green += pixel == colors::kLightGreen ? 1 : 0;
  EXPECT_EQ(green, 0) << "nothing outside the frame is shown";
}

// The larger icons keep the small one's pixels, each as a whole block.
TEST(PlotIcon, EnlargedMakesEachPixelABlock) {
  IndexedImage small;
  small.width = 2;
  small.height = 1;
  small.pixels = {colors::kBlue, colors::kYellow};
  const IndexedImage large = Enlarged(small, 3);
  ASSERT_EQ(large.width, 6);
  ASSERT_EQ(large.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(large.At(x, y), x < 3 ? colors::kBlue : colors::kYellow) << x << "," << y;
    }
  }
  EXPECT_EQ(Enlarged(small, 1).pixels, small.pixels);
}

// The favicon: an icon file whose one image is the PNG, as browsers and the other readers of the
// format find it: the header, the image's entry, the PNG after them.
TEST(PlotIcon, IcoHoldsThePngAsItsOneImage) {
  const auto field = [](const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  for (const int side : {kIconSize, kMaxIcoSize}) {
    IndexedImage square;
    square.width = square.height = side;
    square.pixels.assign(static_cast<std::size_t>(side * side), colors::kYellow);
    const std::string png = PngBytes(square);
    ASSERT_FALSE(png.empty());
    const std::string ico = IcoHoldingPng(png, side);
    ASSERT_EQ(ico.size(), 22 + png.size()) << side;
    EXPECT_EQ(field(ico, 0, 2), 0U);  // reserved
    EXPECT_EQ(field(ico, 2, 2), 1U);  // an icon
    EXPECT_EQ(field(ico, 4, 2), 1U);  // one image
    EXPECT_EQ(field(ico, 6, 1), side == 256 ? 0U : static_cast<std::uint32_t>(side)) << side;
    EXPECT_EQ(field(ico, 7, 1), side == 256 ? 0U : static_cast<std::uint32_t>(side)) << side;
    EXPECT_EQ(field(ico, 10, 2), 1U);  // planes
    EXPECT_EQ(field(ico, 12, 2), 4U);  // a palette index's bits, as in the PNG
    EXPECT_EQ(field(ico, 14, 4), png.size());
    EXPECT_EQ(field(ico, 18, 4), 22U);
    EXPECT_EQ(ico.substr(22), png);
  }
}

}  // namespace
}  // namespace dampplot
