// What every screen a person watches shares, on a recording device and the fake clock: the
// wait's present as the device asks for it, the frame a device paints from, and the look that
// lets a device show the picture again before it is shown.
#include "platform/graphics/paced_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/memory_console_io.h"

namespace dampplot {
namespace {

using std::chrono::milliseconds;

class RecordingScreen final : public PacedScreen {
 public:
  RecordingScreen(SleepClock& clock, WaitShows wait_shows) : PacedScreen(clock, wait_shows) {}

  // What the device was asked to paint, with the colour of the area's first pixel then.
  struct Painted {
    DirtyRect area;
    int color;
  };
  std::vector<Painted> painted;
  std::vector<std::string> opened;
  int closed = 0;
  int looks_before_showing = 0;
  bool opens = true;
  WindowEvents events;

 private:
  bool OpenDevice(const std::string& title) override {
    if (!opens) return false;
    opened.push_back(title);
    Present(DirtyRect::Whole());  // a device shows its new screen whole
    ShownWhole();
    return true;
  }
  void CloseDevice() override { ++closed; }
  WindowEvents DeviceEvents() override { return std::exchange(events, {}); }
  void BeforeShowing() override { ++looks_before_showing; }
  void Present(const DirtyRect& area) override {
    painted.push_back({area, Frame().At(area.x0, area.y0)});
  }
};

DirtyRect Column(int x) {
  return {x, 0, x, kScreenHeight - 1};
}

// Two changes within a sixtieth of a second: the first is shown at once, the second is held
// back by the rate limit until the console waits. A window shows it at the wait's first look;
// a terminal, whose presents are images sent down its line, only once it is due.
TEST(PacedScreen, AWaitShowsWhatIsHeldBackAsTheDeviceAsks) {
  using WaitShows = PacedScreen::WaitShows;
  const struct {
    const char* what;
    WaitShows wait_shows;
    bool by_flush;  // the console's flush before a wait, or a look at the events during one
    // Presents of the held-back change: at the wait's first look, and by the look when due.
    std::size_t shown_at_once;
    std::size_t shown_when_due;
  } kCases[] = {
      {"all, flushed", WaitShows::kAll, true, 1, 1},
      {"all, looked at", WaitShows::kAll, false, 1, 1},
      {"what is due, flushed", WaitShows::kWhatIsDue, true, 0, 1},
      {"what is due, looked at", WaitShows::kWhatIsDue, false, 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    MemoryConsoleIo io{""};
    RecordingScreen screen{io, c.wait_shows};
    Framebuffer frame;
    ASSERT_TRUE(screen.Open("title"));
    ASSERT_EQ(screen.Window(), &screen);
    const auto wait = [&] {
      if (c.by_flush) {
        screen.Flush();
      } else {
        screen.TakeEvents();
      }
    };
    ASSERT_TRUE(screen.Drawn(frame, Column(5), 1));
    ASSERT_TRUE(screen.Drawn(frame, Column(9), 1));
    const std::size_t before_wait = screen.painted.size();
    ASSERT_EQ(screen.painted.back().area, Column(5)) << "the first change is shown at once";
    wait();
    EXPECT_EQ(screen.painted.size() - before_wait, c.shown_at_once);
    io.AdvanceClock(milliseconds(20));
    wait();
    ASSERT_EQ(screen.painted.size() - before_wait, c.shown_when_due);
    EXPECT_EQ(screen.painted.back().area, Column(9));
  }
}

// A device paints from the graphics device's framebuffer, handed over with each drawing call,
// and from black before the first one: a screen opened again does not show the last picture.
TEST(PacedScreen, PaintsFromTheDrawnFrameAndFromBlackAfterOpening) {
  MemoryConsoleIo io{""};
  RecordingScreen screen{io, PacedScreen::WaitShows::kAll};
  Framebuffer frame;
  frame.pixels.fill(4);
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time == 0 ? "first open" : "opened again");
    screen.painted.clear();
    ASSERT_TRUE(screen.Open("title"));
    ASSERT_EQ(screen.painted.size(), 1u);
    EXPECT_EQ(screen.painted[0].color, 0) << "nothing drawn since the open";
    screen.Drawn(frame, Column(3), 1);
    ASSERT_EQ(screen.painted.size(), 2u);
    EXPECT_EQ(screen.painted[1].color, 4);
    screen.Close();
  }
  EXPECT_EQ(screen.closed, 2);
}

// The device looks before each showing (a terminal handed back by a stop enters graphics mode
// again there): at each drawing call and each wait, but not at a wait before anything was drawn.
// Its events are what a look at them gives.
TEST(PacedScreen, LooksBeforeEachShowingAndGivesTheDevicesEvents) {
  MemoryConsoleIo io{""};
  RecordingScreen screen{io, PacedScreen::WaitShows::kWhatIsDue};
  Framebuffer frame;
  ASSERT_TRUE(screen.Open("title"));
  screen.Flush();
  screen.events.keys.push_back(Key::Character("q"));
  const WindowEvents events = screen.TakeEvents();
  EXPECT_EQ(screen.looks_before_showing, 0);
  ASSERT_EQ(events.keys.size(), 1u);
  EXPECT_EQ(events.keys[0].text, "q");
  EXPECT_TRUE(screen.TakeEvents().Empty());

  screen.Drawn(frame, Column(1), 1);
  EXPECT_EQ(screen.looks_before_showing, 1);
  screen.Flush();
  screen.TakeEvents();
  EXPECT_EQ(screen.looks_before_showing, 3);
}

TEST(PacedScreen, ADeviceThatDoesNotOpenLeavesTheScreenClosed) {
  MemoryConsoleIo io{""};
  RecordingScreen screen{io, PacedScreen::WaitShows::kAll};
  screen.opens = false;
  EXPECT_FALSE(screen.Open("title"));
  EXPECT_TRUE(screen.opened.empty());
  EXPECT_TRUE(screen.painted.empty());
}

}  // namespace
}  // namespace dampplot
