// Animated pictures of what a screen showed: one frame per change that a viewer would see, of the
// rectangle that changed, each shown until the next, read back here chunk by chunk and composed
// as the format says.
#include "devices/png/animated_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dampplot {
namespace {

using Clock = AnimatedPng::Clock;
using std::chrono::milliseconds;

struct ReadFrame {
  std::uint32_t width = 0, height = 0, x = 0, y = 0;
  double delay_ms = 0;
  int dispose = -1, blend = -1;
  std::vector<std::uint8_t> pixels;  // width x height indices
};

// An animated picture taken apart: its still picture, its frames, how often it plays.
struct ReadAnimation {
  std::uint32_t width = 0, height = 0;
  std::uint32_t frames_told = 0, plays = 0;
  std::vector<std::uint8_t> still;
  std::vector<ReadFrame> frames;
  std::vector<std::uint32_t> sequence;  // of fcTL and fdAT, in order
  bool still_before_frames = false;
};

std::uint32_t Big32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3]));
}
std::uint32_t Big16(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1]));
}

// The 4-bit indices of `width` x `height` unfiltered rows in a zlib stream.
std::vector<std::uint8_t> Inflated(const std::string& stream, std::uint32_t width,
                                   std::uint32_t height) {
  const std::size_t row_bytes = (width + 1) / 2;
  std::vector<std::uint8_t> rows((row_bytes + 1) * height);
  uLongf size = static_cast<uLongf>(rows.size());
  EXPECT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(stream.data()),
                       static_cast<uLong>(stream.size())),
            Z_OK);
  EXPECT_EQ(size, rows.size());
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    EXPECT_EQ(rows[y * (row_bytes + 1)], 0) << "unfiltered";
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t byte = rows[y * (row_bytes + 1) + 1 + x / 2];
      pixels.push_back(x % 2 == 0 ? byte >> 4 : byte & 15);
    }
  }
  return pixels;
}

ReadAnimation Read(const std::string& png) {
  ReadAnimation read;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string still_stream;
  std::optional<ReadFrame> frame;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Big32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string body = png.substr(at + 8, length);
    EXPECT_EQ(Big32(png, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4))
        << type;
    if (type == "IHDR") {
      read.width = Big32(body, 0);
      read.height = Big32(body, 4);
      EXPECT_EQ(body[8], 4) << "4 bits to a pixel";
      EXPECT_EQ(body[9], 3) << "palette indices";
    } else if (type == "acTL") {
      read.frames_told = Big32(body, 0);
      read.plays = Big32(body, 4);
    } else if (type == "IDAT") {
      still_stream += body;
      read.still_before_frames = read.frames.empty() && !frame;
    } else if (type == "fcTL") {
      if (frame) read.frames.push_back(*frame);
      read.sequence.push_back(Big32(body, 0));
      frame = ReadFrame{Big32(body, 4),
                        Big32(body, 8),
                        Big32(body, 12),
                        Big32(body, 16),
                        1000.0 * Big16(body, 20) / Big16(body, 22),
                        body[24],
                        body[25],
                        {}};
    } else if (type == "fdAT") {
      read.sequence.push_back(Big32(body, 0));
      EXPECT_TRUE(frame.has_value());
      if (frame) frame->pixels = Inflated(body.substr(4), frame->width, frame->height);
    }
    at += 12 + length;
  }
  if (frame) read.frames.push_back(*frame);
  read.still = Inflated(still_stream, read.width, read.height);
  return read;
}

// What a viewer shows after each frame: each replaces its rectangle of the one before.
std::vector<std::vector<std::uint8_t>> Composed(const ReadAnimation& read) {
  std::vector<std::vector<std::uint8_t>> shown;
  std::vector<std::uint8_t> canvas(read.width * read.height, 0);
  for (const ReadFrame& frame : read.frames) {
    EXPECT_EQ(frame.dispose, 0);
    EXPECT_EQ(frame.blend, 0);
    EXPECT_LE(frame.x + frame.width, read.width);
    EXPECT_LE(frame.y + frame.height, read.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
      for (std::uint32_t x = 0; x < frame.width; ++x) {
        canvas[(frame.y + y) * read.width + frame.x + x] = frame.pixels[y * frame.width + x];
      }
    }
    shown.push_back(canvas);
  }
  return shown;
}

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
  const ReadAnimation read = Read(recorded.png);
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
  const auto shown = Composed(read);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(shown[i] == Scaled(recorded.screens[i], 1)) << "frame " << i;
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
    const ReadAnimation read = Read(recorded.png);
    std::vector<double> delays;
    for (const ReadFrame& frame : read.frames) delays.push_back(frame.delay_ms);
    EXPECT_EQ(delays, c.delays);
    const auto shown = Composed(read);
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
  const ReadAnimation read = Read(png);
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
  const ReadAnimation read = Read(recorded.png);
  EXPECT_EQ(read.width, 1920u);
  ASSERT_EQ(read.frames.size(), 2u);
  EXPECT_EQ((std::vector<std::uint32_t>{read.frames[1].x, read.frames[1].y, read.frames[1].width,
                                        read.frames[1].height}),
            (std::vector<std::uint32_t>{30, 60, 9, 18}));
  const auto shown = Composed(read);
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
