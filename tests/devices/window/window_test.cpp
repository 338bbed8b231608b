// The graphics device in a real window, under a private X server: the window shows what was
// drawn, its keys reach ReadKey, Ctrl+Break and closing the window stop the run; and with no
// display InitGraph fails at once, silently.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/devices/window/child_process.h"
#include "tests/devices/window/x_server.h"
#include "tests/support/png_reading.h"

namespace dampplot {
namespace {

namespace fs = std::filesystem;

const std::string kProbe = WINDOW_PROBE;
const std::string kCloseWindow = X_CLOSE_WINDOW;
constexpr Milliseconds kPatience{10'000};

// The probe's environment: a sanitizer build's leak check ignores what libdbus keeps.
std::vector<std::string> ForProbe(std::vector<std::string> env) {
  std::erase_if(env, [](const std::string& entry) { return entry.rfind("LSAN_OPTIONS=", 0) == 0; });
  env.push_back("LSAN_OPTIONS=suppressions=" + std::string(LSAN_SUPPRESSIONS) +
                ":print_suppressions=0");
  return env;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed; tools/setup installs it";
    dir_ = fs::temp_directory_path() / ("window_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    probe_.reset();
    server_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void StartServer(int width, int height) {
    std::string error;
    server_ = XServer::Start(width, height, &error);
    ASSERT_TRUE(server_) << error;
  }

  // Starts the probe on the server: it draws its picture, saves the framebuffer and waits for
  // `keys` key codes (or does what `mode` says). Leaves the id of its window in window_.
  void StartProbe(int keys, std::vector<std::string> mode = {}) {
    if (mode.empty()) mode = {"show", FramePath(), std::to_string(keys)};
    mode.insert(mode.begin(), kProbe);
    std::string error;
    probe_ = ChildProcess::Start(mode, ForProbe(server_->Environment()), &error);
    ASSERT_TRUE(probe_) << error;
    const std::optional<std::string> ready = probe_->ReadLine(kPatience);
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)") << "\n"
                                                         << probe_->Stderr();
    title_ = ready->substr(6, ready->find(" scale ") - 6);
    scale_ = std::stoi(ready->substr(ready->find(" scale ") + 7));
    const std::optional<std::string> window = server_->FindWindow(title_, kPatience);
    ASSERT_TRUE(window) << "no visible window titled " << title_;
    window_ = *window;
  }

  void Type(const std::vector<std::string>& keys) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    const CommandResult typed = server_->Run(argv);
    ASSERT_EQ(typed.status, 0) << typed.err;
  }

  // The probe's report lines until it ends.
  std::vector<std::string> Report() {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = probe_->ReadLine(kPatience)) lines.push_back(*line);
    EXPECT_EQ(probe_->Wait(kPatience), 0) << probe_->Stderr();
    return lines;
  }

  std::string FramePath() const { return (dir_ / "frame.png").string(); }
  std::string ShotPath() const { return (dir_ / "shot.png").string(); }

  // Takes screenshots until one shows the framebuffer, for the window may still be mapping.
  void ExpectScreenshotShowsTheFramebuffer() {
    Framebuffer drawn;
    std::string error;
    ASSERT_TRUE(ReadFramebufferPng(FramePath(), drawn, &error)) << error;
    auto shown = std::make_unique<Framebuffer>();
    const auto deadline = std::chrono::steady_clock::now() + Milliseconds(5000);
    std::string last;
    do {
      if (!server_->Screenshot(window_, ShotPath(), &last)) continue;
      const std::optional<IndexedImage> shot = ReadIndexedPng(ShotPath(), &last);
      if (!shot) continue;
      EXPECT_EQ(shot->width, kScreenWidth * scale_);
      EXPECT_EQ(shot->height, kScreenHeight * scale_);
      if (!ReadFramebufferPng(ShotPath(), *shown, &last)) continue;
      if (*shown == drawn) return;
      last = "the screenshot differs from the framebuffer";
      std::this_thread::sleep_for(Milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << last;
  }

  fs::path dir_;
  std::unique_ptr<XServer> server_;
  std::unique_ptr<ChildProcess> probe_;
  std::string window_;
  std::string title_;
  int scale_ = 0;
};

TEST_F(WindowTest, AScreenshotEqualsTheFramebufferAtEachScale) {
  // A large display gets the window at twice the size, a small one at the size itself.
  const struct { int width, height, scale; } displays[] = {{1280, 1024, 2}, {1024, 768, 1}};
  for (const auto& display : displays) {
    SCOPED_TRACE(std::to_string(display.width) + "x" + std::to_string(display.height));
    StartServer(display.width, display.height);
    StartProbe(1);
    EXPECT_EQ(scale_, display.scale);
    ExpectScreenshotShowsTheFramebuffer();
    Type({"key", "space"});
    EXPECT_EQ(Report(), (std::vector<std::string>{"key 32"}));
    probe_.reset();
    server_.reset();
  }
}

// Resized, the window shows the picture at the largest whole scale that fits, centred on black,
// every window pixel the framebuffer pixel under it; shrunk below 640x480 (nothing stops that
// without a window manager) it still shows it at scale 1, cut off on the right and below.
TEST_F(WindowTest, AResizedWindowShowsTheLargestWholeScaleCentred) {
  const struct {
    int width, height, x, y, scale;
  } sizes[] = {
      {1000, 600, 180, 60, 1},    // a wide shape
      {1279, 1000, 319, 260, 1},  // one column short of scale 2
      {1280, 1000, 0, 20, 2},
      {500, 400, 0, 0, 1},  // smaller than the picture
  };
  StartServer(1600, 1200);
  StartProbe(1);
  Framebuffer drawn;
  std::string error;
  ASSERT_TRUE(ReadFramebufferPng(FramePath(), drawn, &error)) << error;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const CommandResult resized =
        server_->Run({"xdotool", "windowsize", window_, std::to_string(size.width),
                      std::to_string(size.height)});
    ASSERT_EQ(resized.status, 0) << resized.err;
    const auto expected = [&](int x, int y) -> std::uint8_t {
      const int sx = (x - size.x) / size.scale;
      const int sy = (y - size.y) / size.scale;
      if (x < size.x || y < size.y || sx >= kScreenWidth || sy >= kScreenHeight) return 0;
      return drawn.At(sx, sy);
    };
    const auto deadline = std::chrono::steady_clock::now() + Milliseconds(5000);
    std::string last;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(Milliseconds(50));
      if (!server_->Screenshot(window_, ShotPath(), &last)) continue;
      const std::optional<IndexedImage> shot = ReadIndexedPng(ShotPath(), &last);
      if (!shot) continue;
      if (shot->width != size.width || shot->height != size.height) {
        last = "the window is " + std::to_string(shot->width) + "x" + std::to_string(shot->height);
        continue;
      }
      shown = true;
      for (int y = 0; y < size.height && shown; ++y) {
        for (int x = 0; x < size.width && shown; ++x) {
          if (shot->At(x, y) != expected(x, y)) {
            shown = false;
            last = "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
          }
        }
      }
    }
    EXPECT_TRUE(shown) << last;
  }
  Type({"key", "Escape"});
  EXPECT_EQ(Report(), (std::vector<std::string>{"key 27"}));
}

// Graphics mode left and entered again, as between the splash and the plot: the new window
// takes the place the user left the last one in, and its state.
TEST_F(WindowTest, AWindowOpenedAgainTakesThePlaceOfTheLast) {
  const std::string kWindow = "<window>";
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> done;  // to the first window
    std::string place;                           // the second window, as the probe sees it
    std::string geometry;                        // and as the X server has it
  } cases[] = {
      {"moved and resized",
       {{"xdotool", "windowmove", kWindow, "100", "50"},
        {"xdotool", "windowsize", kWindow, "800", "600"}},
       "place 100,50 800x600",
       "X=100\nY=50\nWIDTH=800\nHEIGHT=600\n"},
      // What a window manager does to make it full-screen (SDL 2 itself does not notice). With
      // no window manager to act on it, the second window is full-screen only as SDL sees it.
      {"made full-screen",
       {{"xprop", "-id", kWindow, "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE",
         "_NET_WM_STATE_FULLSCREEN"}},
       "place 0,0 1280x1024 full-screen",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartServer(1280, 1024);
    StartProbe(0, {"reopen"});
    for (std::vector<std::string> argv : c.done) {
      std::replace(argv.begin(), argv.end(), kWindow, window_);
      const CommandResult done = server_->Run(argv);
      ASSERT_EQ(done.status, 0) << done.err;
    }
    Type({"key", "space"});
    ASSERT_EQ(probe_->ReadLine(kPatience), "key 32");
    ASSERT_EQ(probe_->ReadLine(kPatience), "init 0");
    EXPECT_EQ(probe_->ReadLine(kPatience), c.place);
    const std::optional<std::string> again = server_->FindWindow(title_ + " again", kPatience);
    ASSERT_TRUE(again) << "no second window";
    if (!c.geometry.empty()) {
      const CommandResult geometry =
          server_->Run({"xdotool", "getwindowgeometry", "--shell", *again});
      EXPECT_NE(geometry.out.find(c.geometry), std::string::npos) << geometry.out;
    }
    Type({"key", "space"});
    EXPECT_EQ(Report(), (std::vector<std::string>{"key 32"}));
    probe_.reset();
    server_.reset();
  }
}

TEST_F(WindowTest, KeysPressedInTheWindowReachReadKey) {
  StartServer(1280, 1024);
  StartProbe(9);
  Type({"key", "a", "shift+b", "Return", "F1", "Left", "ctrl+a", "space"});
  EXPECT_EQ(Report(), (std::vector<std::string>{"key 97", "key 66", "key 13", "key 0", "key 59",
                                                "key 0", "key 75", "key 1", "key 32"}));
}

TEST_F(WindowTest, AHeldKeyCountsOnce) {
  StartServer(1280, 1024);
  StartProbe(2);
  Type({"keydown", "x"});
  // Longer than the server's delay before it repeats a held key.
  std::this_thread::sleep_for(Milliseconds(1200));
  Type({"keyup", "x"});
  Type({"key", "y"});
  EXPECT_EQ(Report(), (std::vector<std::string>{"key 120", "key 121"}));
}

TEST_F(WindowTest, CtrlBreakInTheWindowStopsTheRun) {
  StartServer(1280, 1024);
  StartProbe(1);
  Type({"key", "ctrl+Pause"});
  EXPECT_EQ(Report(), (std::vector<std::string>{"halt 255 ^C\\n"}));
}

TEST_F(WindowTest, ClosingTheWindowStopsTheRunAtOnce) {
  StartServer(1280, 1024);
  StartProbe(1);
  const CommandResult closed = server_->Run({kCloseWindow, window_});
  ASSERT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(Report(), (std::vector<std::string>{"halt 255 ^C\\n"}));
}

// The curtain sweep takes about a second of paced drawing; a close in the middle of it ends the
// run there, without waiting for the sweep to finish.
TEST_F(WindowTest, ClosingTheWindowDuringALongDrawingStopsItThere) {
  StartServer(1280, 1024);
  std::string error;
  probe_ = ChildProcess::Start({kProbe, "sweep"}, ForProbe(server_->Environment()), &error);
  ASSERT_TRUE(probe_) << error;
  const std::optional<std::string> window =
      server_->FindWindow("dampplot probe " + std::to_string(probe_->Pid()), kPatience);
  ASSERT_TRUE(window) << probe_->Stderr();
  const CommandResult closed = server_->Run({kCloseWindow, *window});
  ASSERT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(Report(), (std::vector<std::string>{"halt 255 ^C\\n"}));
}

struct DetectionCase {
  const char* what;
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::string report;
  int status;
};

// Detection takes only drivers that show a window; the invisible ones only when asked for by
// name. A failure says why: no display named, or the window system's own reason for each one
// named. Nothing but the probe's own line may reach the terminal.
TEST(WindowDetection, NoDisplayFailsAtOnceAndInvisibleDriversOnlyWhenAsked) {
  const std::optional<std::string> unset;
  const DetectionCase cases[] = {
      {"no display", {}, "init -2 - no display: neither DISPLAY nor WAYLAND_DISPLAY is set", 3},
      {"a display nobody serves",
       {{"DISPLAY", ":4711"}},
       "init -2 - no window: could not open DISPLAY=:4711 (x11 not available)",
       3},
      {"two displays nobody serves",
       {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", "nobody-4711"}},
       "init -2 - no window: could not open DISPLAY=:4711 (x11 not available); nor "
       "WAYLAND_DISPLAY=nobody-4711 (wayland not available)",
       3},
      {"x11 asked for, no display",
       {{"SDL_VIDEODRIVER", "x11"}},
       "init -2 - no window: SDL_VIDEODRIVER=x11: x11 not available",
       3},
      {"offscreen asked for", {{"SDL_VIDEODRIVER", "offscreen"}}, "init 0 offscreen", 0},
      {"dummy asked for", {{"SDL_VIDEODRIVER", "dummy"}}, "init 0 dummy", 0},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {
        {"DISPLAY", unset}, {"WAYLAND_DISPLAY", unset}, {"SDL_VIDEODRIVER", unset}};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const CommandResult run =
        RunCommand({kProbe, "init"}, ForProbe(EnvironmentWith(env)), kPatience);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.report + "\n");
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace dampplot
