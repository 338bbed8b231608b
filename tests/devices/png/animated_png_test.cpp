// Animated pictures of what a screen showed: one frame per change that a viewer would see, of the
// rectangle that changed, each shown until the next, read back here chunk by chunk and composed
// as the format says.
#include "devices/png/animated_png.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/animation_reading.h"

namespace dampplot {
namespace {

using Clock = AnimatedPng::Clock;
using std::chrono::milliseconds;

std::vector<std::uint8_t> Scaled(const Framebuffer& frame, int scale) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < kScreenWidth * scale; ++x) pixels.push_back(frame.At(x / scale, y / scale));
  }
  return pixels;
}

// One change of the screen: at `ms`, the rectangle `area` painted in `colour` (or only reported,
// its pixels as they were, with colour -1).
struct Change {
  int ms;
  DirtyRect area;
  int colour;
};

struct Recorded {
  std::string png;
  std::vector<Framebuffer> screens;  // the screen after each change
};

Recorded Record(const std::vector<Change>& changes, int end_ms, int scale = 1) {
  AnimatedPng animation(scale);
  auto screen = std::make_unique<Framebuffer>();
  Recorded recorded;
  for (const Change& change : changes) {
    if (change.colour >= 0) {
      for (int y = change.area.y0; y <= change.area.y1; ++y) {
        for (int x = change.area.x0; x <= change.area.x1; ++x) {
          screen->At(x, y) = static_cast<std::uint8_t>(change.colour);
        }
      }
    }
    animation.Show(*screen, change.area, Clock::time_point(milliseconds(change.ms)));
    recorded.screens.push_back(*screen);
  }
  auto still = std::make_unique<Framebuffer>();
  still->At(5, 7) = 14;
  recorded.png =
      animation.Finish(*still, Clock::time_point(milliseconds(end_ms)), {{"Software", "test"}});
  return recorded;
}

const DirtyRect kWhole = DirtyRect::Whole();

TEST(AnimatedPng, EachChangeIsAFrameOfItsRectangleShownUntilTheNext) {
  const Recorded recorded = Record({{0, kWhole, 0},
                                    {20, {10, 20, 12, 25}, 4},
                                    {50, {600, 470, 639, 479}, 15},
                                    {64, {0, 0, 0, 0}, 10}},
                                   1064);
  const ReadAnimation read = ReadAnimatedPng(recorded.png);
  EXPECT_EQ(read.problems, std::vector<std::string>{});
  ASSERT_EQ(read.frames.size(), 4u);
  EXPECT_EQ(read.frames_told, 4u);
  EXPECT_EQ(read.plays, 1u);
  EXPECT_EQ((std::vector<double>{read.frames[0].delay_ms, read.frames[1].delay_ms,
                                 read.frames[2].delay_ms, read.frames[3].delay_ms}),
            (std::vector<double>{20, 30, 14, 1000}));
  EXPECT_EQ(read.frames[0].width, 640u) << "the first frame covers the picture whole";
  EXPECT_EQ((std::vector<std::uint32_t>{read.frames[1].x, read.frames[1].y, read.frames[1].width,
                                        read.frames[1].height}),
            (std::vector<std::uint32_t>{10, 20, 3, 6}));
  EXPECT_EQ((std::vector<std::uint32_t>{read.frames[2].x, read.frames[2].y, read.frames[2].width,
                                        read.frames[2].height}),
            (std::vector<std::uint32_t>{600, 470, 40, 10}));
  const auto shown = ComposedFrames(read);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(shown[i] == Scaled(recorded.screens[i], 1)) << "frame " << i;
    EXPECT_EQ((std::pair{read.frames[i].dispose, read.frames[i].blend}), (std::pair{0, 0}))
        << "kept for the next frame, and replacing its rectangle";
  }
  // The still is no frame of the animation, and the chunks' numbers run on without a gap.
  EXPECT_TRUE(read.still_before_frames);
  auto still = std::make_unique<Framebuffer>();
  still->At(5, 7) = 14;
  EXPECT_TRUE(read.still == Scaled(*still, 1));
  for (std::size_t i = 0; i < read.sequence.size(); ++i) EXPECT_EQ(read.sequence[i], i);
}

// A change a viewer would show for too short a time waits for the next, and a change that
// leaves every pixel as it was makes no frame: the frame before is shown on.
TEST(AnimatedPng, ShortAndInvisibleChangesJoinTheNextFrame) {
  const struct {
    const char* what;
    std::vector<Change> changes;
    std::vector<double> delays;
    std::vector<std::size_t> frame_screens;  // the change after which each frame is shown
  } cases[] = {
      {"a change 5 ms before the next",
       {{0, kWhole, 0}, {20, {1, 1, 1, 1}, 4}, {25, {9, 9, 9, 9}, 4}, {60, {3, 3, 3, 3}, 4}},
       {20, 40, 1000},
       {0, 2, 3}},
      {"a run of short changes: a frame once they have lasted 11 ms",
       {{0, kWhole, 0},
        {20, {1, 1, 1, 1}, 1},
        {24, {2, 2, 2, 2}, 1},
        {28, {3, 3, 3, 3}, 1},
        {31, {4, 4, 4, 4}, 1},
        {45, {5, 5, 5, 5}, 1}},
       {20, 11, 14, 1000},
       {0, 3, 4, 5}},
      {"a change that paints pixels their own colour",
       {{0, kWhole, 0}, {20, {1, 1, 30, 30}, -1}, {40, {3, 3, 3, 3}, 4}},
       {40, 1000},
       {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int end = c.changes.back().ms + 1000;
    const Recorded recorded = Record(c.changes, end);
    const ReadAnimation read = ReadAnimatedPng(recorded.png);
    std::vector<double> delays;
    for (const ReadFrame& frame : read.frames) delays.push_back(frame.delay_ms);
    EXPECT_EQ(delays, c.delays);
    const auto shown = ComposedFrames(read);
    ASSERT_EQ(shown.size(), c.frame_screens.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(shown[i] == Scaled(recorded.screens[c.frame_screens[i]], 1)) << "frame " << i;
    }
  }
}

// Moments are rounded from the start, so a minute of 60 frames a second lasts a minute.
TEST(AnimatedPng, RoundingOfDelaysNeverAddsUp) {
  AnimatedPng animation(1);
  auto screen = std::make_unique<Framebuffer>();
  const auto start = Clock::time_point(milliseconds(5));
  const auto frame = std::chrono::nanoseconds(1'000'000'000 / 60);
  for (int i = 0; i <= 3600; ++i) {
    screen->At(i % 640, i / 640) = static_cast<std::uint8_t>(1 + i % 15);
    animation.Show(*screen, {i % 640, i / 640, i % 640, i / 640}, start + i * frame);
  }
  const std::string png = animation.Finish(*screen, start + 3601 * frame, {});
  const ReadAnimation read = ReadAnimatedPng(png);
  ASSERT_EQ(read.frames.size(), 3601u);
  double total = 0;
  for (const ReadFrame& f : read.frames) {
    EXPECT_TRUE(f.delay_ms == 16 || f.delay_ms == 17) << f.delay_ms;
    total += f.delay_ms;
  }
  EXPECT_EQ(total, 60017);  // 3601 / 60 s, to the millisecond
}

TEST(AnimatedPng, AScaledAnimationScalesEveryFrame) {
  const Recorded recorded = Record({{0, kWhole, 0}, {30, {10, 20, 12, 25}, 4}}, 1030, 3);
  const ReadAnimation read = ReadAnimatedPng(recorded.png);
  EXPECT_EQ(read.width, 1920u);
  ASSERT_EQ(read.frames.size(), 2u);
  EXPECT_EQ((std::vector<std::uint32_t>{read.frames[1].x, read.frames[1].y, read.frames[1].width,
                                        read.frames[1].height}),
            (std::vector<std::uint32_t>{30, 60, 9, 18}));
  const auto shown = ComposedFrames(read);
  EXPECT_TRUE(shown[1] == Scaled(recorded.screens[1], 3));
}

TEST(AnimatedPng, NothingShownMakesNoFile) {
  AnimatedPng animation(1);
  auto screen = std::make_unique<Framebuffer>();
  animation.Show(*screen, DirtyRect::NoChange(), Clock::time_point(milliseconds(3)));
  EXPECT_EQ(animation.Finish(*screen, Clock::time_point(milliseconds(9)), {}), "");
}

}  // namespace
}  // namespace dampplot
