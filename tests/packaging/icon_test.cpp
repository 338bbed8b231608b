// The icon shrinks the plot's frame so that lines one pixel wide survive, the curves over the
// axes and the frame.
#include "packaging/icon.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace dampplot
