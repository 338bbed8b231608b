// The pace of drawing on the fake clock: the fill rate, a fresh start after the program paused,
// at most 60 presents a second each showing everything changed since the last, and a long
// drawing that gives the device a look between its sleeps.
#include "platform/graphics/draw_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/console/memory_console_io.h"

namespace dampplot {
namespace {

using Clock = DrawPacer::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

class RecordingTarget final : public DrawPacer::Target {
 public:
  explicit RecordingTarget(MemoryConsoleIo& io) : io_(io) {}
  struct Shown {
    Clock::time_point at;
    DirtyRect area;
  };
  void Present(const DirtyRect& area) override { shown.push_back({io_.Now(), area}); }
  bool AfterSleep() override {
    ++looks;
    return stop_at_look != looks;
  }

  std::vector<Shown> shown;
  int looks = 0;
  int stop_at_look = 0;

 private:
  MemoryConsoleIo& io_;
};

class DrawPacerTest : public ::testing::Test {
 protected:
  DrawPacerTest() { pacer_.Start(); }

  nanoseconds Elapsed() { return io_.Now() - start_; }
  static DirtyRect Column(int x) { return {x, 0, x, kScreenHeight - 1}; }

  MemoryConsoleIo io_{""};
  RecordingTarget target_{io_};
  DrawPacer pacer_{io_, target_};
  Clock::time_point start_ = io_.Now();
};

// 10 million pixel operations a second: the drawing is done at the same time however
// it is cut into calls, within the one millisecond of debt the pacer may carry.
TEST_F(DrawPacerTest, DrawingTakesItsTimeAtTheFillRate) {
  const struct {
    const char* what;
    int calls;
    long ops_each;
    milliseconds total;
  } cases[] = {
      {"one large call", 1, 1'000'000, milliseconds(100)},
      {"many calls under a millisecond each", 400, 5'000, milliseconds(200)},
      {"a text cell's 64 operations each", 10'000, 64, milliseconds(64)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_ = io_.Now();
    pacer_.Start();
    for (int i = 0; i < c.calls; ++i) pacer_.Drawn(DirtyRect::NoChange(), c.ops_each);
    EXPECT_GT(Elapsed(), c.total - milliseconds(1));
    EXPECT_LE(Elapsed(), c.total);
    EXPECT_EQ(pacer_.GetStats().pixel_ops, c.calls * c.ops_each);
  }
}

// Time the program spent elsewhere (a pause, a computation) is not credited to later drawing.
TEST_F(DrawPacerTest, AfterTheProgramPausedPacingStartsAfresh) {
  pacer_.Drawn(DirtyRect::NoChange(), 5'000);  // half a millisecond, left as debt
  io_.AdvanceClock(milliseconds(50));
  const Clock::time_point before = io_.Now();
  pacer_.Drawn(DirtyRect::NoChange(), 100'000);
  EXPECT_EQ(io_.Now() - before, milliseconds(10));
}

// A second of drawing that changes a column in every call: about 60 presents, never two within
// a sixtieth of a second, each showing every column changed since the one before; what is left
// is shown by Flush.
TEST_F(DrawPacerTest, ASecondOfDrawingIsShownSixtyTimes) {
  for (int x = 0; x < kScreenWidth; ++x) pacer_.Drawn(Column(x), 15'625);
  pacer_.Flush();
  ASSERT_GE(target_.shown.size(), 60u);
  ASSERT_LE(target_.shown.size(), 62u);
  EXPECT_EQ(pacer_.GetStats().presents, static_cast<long>(target_.shown.size()));
  int next_column = 0;
  for (std::size_t i = 0; i < target_.shown.size(); ++i) {
    const RecordingTarget::Shown& shown = target_.shown[i];
    // The last is Flush's, which shows at once.
    if (i > 0 && i + 1 < target_.shown.size()) {
      EXPECT_GE(shown.at - target_.shown[i - 1].at, nanoseconds(1'000'000'000 / 60));
    }
    EXPECT_EQ(shown.area.x0, next_column) << "present " << i;
    EXPECT_EQ(shown.area.y0, 0);
    EXPECT_EQ(shown.area.y1, kScreenHeight - 1);
    next_column = shown.area.x1 + 1;
  }
  EXPECT_EQ(next_column, kScreenWidth);
}

TEST_F(DrawPacerTest, OnlyChangesArePresented) {
  pacer_.Drawn(DirtyRect::NoChange(), 200'000);
  pacer_.Flush();
  EXPECT_TRUE(target_.shown.empty());

  // The first change is shown at once; the two that follow within the sixtieth of a second
  // together, at the next present.
  pacer_.Drawn(Column(5), 1);
  pacer_.Drawn(Column(9), 1);
  pacer_.Drawn({2, 7, 4, 8}, 1);
  pacer_.Flush();
  ASSERT_EQ(target_.shown.size(), 2u);
  EXPECT_EQ(target_.shown[0].area, Column(5));
  EXPECT_EQ(target_.shown[1].area, (DirtyRect{2, 0, 9, kScreenHeight - 1}));

  // Shown whole by the device itself (a resize, say): nothing is left to present.
  pacer_.Drawn(Column(3), 1);
  pacer_.ShownWhole();
  pacer_.Flush();
  EXPECT_EQ(target_.shown.size(), 2u);
}

// The device looks after every sleep and may have been closed meanwhile: a close ends the
// drawing at once, not when the whole of it is done.
TEST_F(DrawPacerTest, ALongDrawingLooksAtTheDeviceBetweenSleeps) {
  pacer_.Drawn(DirtyRect::NoChange(), 9'000);  // under a millisecond: no sleep
  EXPECT_EQ(target_.looks, 0);
  pacer_.Drawn(DirtyRect::NoChange(), 1'000'000);
  EXPECT_GE(target_.looks, 1);

  target_.looks = 0;
  target_.stop_at_look = 2;
  start_ = io_.Now();
  for (int x = 0; x < kScreenWidth; ++x) {
    if (!pacer_.Drawn(Column(x), 15'625)) {
      EXPECT_EQ(target_.looks, 2) << "no sleep after the close";
      EXPECT_LT(Elapsed(), milliseconds(40));
      return;
    }
  }
  ADD_FAILURE() << "the close did not end the drawing";
}

// A clock whose sleeps end late (a browser's timers) keeps the fill rate when its grain is coarse
// enough: the lateness stays inside the idle gap and is made good by the drawing that follows.
// With a process's fine grain the same lateness is taken for pauses and lost every time.
TEST(DrawPacerGrainTest, LateSleepsLoseNoTimeWithACoarseGrain) {
  const struct {
    const char* what;
    PacerSleepGrain grain;
    milliseconds at_least, at_most;
  } cases[] = {
      {"coarse grain", {milliseconds(8), milliseconds(12)}, milliseconds(1000), milliseconds(1012)},
      {"a process's grain", kProcessSleepGrain, milliseconds(2000), milliseconds(5000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsoleIo io{""};
    io.on_wait = [&io] { io.AdvanceClock(milliseconds(4)); };
    RecordingTarget target{io};
    DrawPacer pacer{io, target, c.grain};
    pacer.Start();
    const Clock::time_point start = io.Now();
    // The splash sweep's shape: a second of drawing in 640 calls of 1.56 ms each.
    for (int x = 0; x < kScreenWidth; ++x) pacer.Drawn({x, 0, x, kScreenHeight - 1}, 15'625);
    EXPECT_GE(io.Now() - start, c.at_least);
    EXPECT_LE(io.Now() - start, c.at_most);
  }
}

}  // namespace
}  // namespace dampplot
