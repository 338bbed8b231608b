// Opens the graphics device in a real window for the window tests and the measurements, and
// reports on standard output, one line each, what it did and which keys it read.
//
//   window_probe init               InitGraph only: "init <GraphResult> <video driver>", or
//                                   "init <GraphResult> - <why it failed>"
//   window_probe show PNG KEYS      draws a test picture, writes the framebuffer to PNG, says
//                                   "ready", then reads KEYS codes with ReadKey ("key <code>")
//   window_probe reopen             says "ready", reads a key, leaves graphics mode and enters it
//                                   again in a window titled "... again", says where it is
//                                   ("place X,Y WxH [maximised] [full-screen]"), reads a key
//   window_probe sweep              the splash screen's curtain sweep, timed ("sweep ...")
//   window_probe strokes            three curves of 199 strokes, each shown at once ("strokes ...")
//
// A break stop prints "halt <status> <what the console wrote>"; the window's title is
// "dampplot probe <pid>".
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/run_stop.h"
#include "devices/png/png_image.h"
#include "devices/window/sdl_screen.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics_device.h"

namespace dampplot {
namespace {

using Clock = ConsoleIo::Clock;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Input has ended (as with piped input at its end), so keys come from the window only; waits
// sleep on the window's descriptor.
class WindowOnlyIo final : public ConsoleIo {
 public:
  void Write(std::string_view bytes) override { written_.append(bytes); }
  void WriteMessage(std::string_view line) override { Say("message " + std::string(line)); }
  std::string_view ClearScreenSequence() const override { return {}; }
  bool InputIsTerminal() const override { return false; }
  int ReadByte(Clock::time_point deadline, WatchedWindow window) override {
    if (!window.open || !told_end_) {
      told_end_ = true;
      return kInputEnd;
    }
    if (Now() < deadline) Sleep(window, deadline);
    return kInputEnd;
  }
  Clock::time_point Now() override { return Clock::now(); }
  void WaitUntil(Clock::time_point deadline, WatchedWindow window) override {
    if (Now() < deadline) Sleep(window, deadline);
  }
  bool TakeInterrupt() override { return false; }
  const std::string& Written() const { return written_; }

 private:
  void Sleep(WatchedWindow window, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
    int timeout = deadline == Clock::time_point::max() ? 1000 : static_cast<int>(left.count()) + 1;
    if (timeout > 1000) timeout = 1000;
    const int fd = window.open ? window.event_fd : -1;
    if (fd >= 0) {
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, timeout);
    } else {
      poll(nullptr, 0, timeout < 5 ? timeout : 5);
    }
  }

  std::string written_;
  bool told_end_ = false;
};

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

// Every colour, lines in all directions, a rectangle, and text at sizes 1 and 4.
void DrawTestPicture(GraphicsDevice& graph) {
  for (std::int16_t color = 0; color < 16; ++color) {
    graph.SetColor(color);
    for (std::int16_t x = 0; x < 40; ++x) {
      const auto column = static_cast<std::int16_t>(color * 40 + x);
      graph.Line(column, 0, column, 199);
    }
  }
  graph.SetColor(15);
  graph.Rectangle(639, 479, 0, 0);
  graph.SetColor(14);
  graph.MoveTo(20, 220);
  graph.LineTo(300, 470);
  graph.LineTo(620, 230);
  graph.SetColor(10);
  graph.Line(-500, 300, 900, 260);
  graph.SetColor(4);
  graph.OutTextXY(24, 212, "press any key: 0123456789 +-.E");
  graph.SetColor(11);
  graph.SetTextStyle(0, 0, 4);
  graph.OutTextXY(104, 300, "Probe 640x480!");
  graph.SetTextStyle(0, 0, 1);
  graph.SetColor(13);
  graph.OutTextXY(10, 470, "f1(x)=A*exp(-a*x+b)*sin(c*x)");
}

int Run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  WindowOnlyIo io;
  Console console(io);
  SdlScreen screen(io);
  GraphicsDevice graph(screen, console);
  const std::string title = "dampplot probe " + std::to_string(getpid());
  graph.SetWindowTitle(title);

  std::int16_t driver = kDetectDriver;
  std::int16_t graph_mode = 0;
  graph.InitGraph(driver, graph_mode, "");
  const std::int16_t result = graph.GraphResult();
  if (mode == "init" || result != 0) {
    Say("init " + std::to_string(result) + " " +
        (result == 0 ? screen.DriverName() : "- " + graph.InitFailure()));
    graph.CloseGraph();
    return result == 0 ? 0 : 3;
  }

  try {
    if (mode == "show" && argc == 4) {
      DrawTestPicture(graph);
      std::string error;
      if (!WritePng(graph.Pixels(), 1, argv[2], &error)) {
        Say("error " + error);
        return 1;
      }
      Say("ready " + title + " scale " + std::to_string(screen.Scale()));
      for (int keys = std::atoi(argv[3]); keys > 0; --keys) {
        Say("key " + std::to_string(console.ReadKey()));
      }
    } else if (mode == "reopen") {
      // Graphics mode left and entered again, as between the splash and the plot.
      Say("ready " + title + " scale " + std::to_string(screen.Scale()));
      Say("key " + std::to_string(console.ReadKey()));
      graph.CloseGraph();
      graph.SetWindowTitle(title + " again");
      graph.InitGraph(driver, graph_mode, "");
      Say("init " + std::to_string(graph.GraphResult()));
      const SdlScreen::Place place = screen.CurrentPlace();
      Say("place " + std::to_string(place.x) + "," + std::to_string(place.y) + " " +
          std::to_string(place.width) + "x" + std::to_string(place.height) +
          (place.maximised ? " maximised" : "") + (place.full_screen ? " full-screen" : ""));
      Say("key " + std::to_string(console.ReadKey()));
    } else if (mode == "sweep" || mode == "strokes") {
      const auto start = Clock::now();
      if (mode == "sweep") {
        const std::int16_t last = graph.GetMaxX();
        for (std::int16_t k = 0; k <= last; ++k) {
          graph.SetTextStyle(0, 0, 4);
          graph.SetColor(15);
          graph.Line(k, 0, k, graph.GetMaxY());
          graph.SetColor(0);
          graph.OutTextXY(104, 220, "dampplot.test/");
        }
      } else {
        // Like the plot's curves without their pauses: every stroke is shown before the next.
        for (std::int16_t curve = 0; curve < 3; ++curve) {
          graph.SetColor(static_cast<std::int16_t>(10 + curve * 2));
          graph.MoveTo(140, 220);
          for (int i = 2; i <= 200; ++i) {
            const auto x = static_cast<std::int16_t>(140 + (i - 1) * 460 / 199);
            const auto y = static_cast<std::int16_t>(220 + ((i * (37 + curve * 11)) % 400) - 200);
            graph.LineTo(x, y);
            screen.Flush();
          }
        }
      }
      screen.Flush();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      const SdlScreen::Stats& stats = screen.GetStats();
      const double present_ms =
          std::chrono::duration<double, std::milli>(stats.present_time).count();
      const double longest_ms =
          std::chrono::duration<double, std::milli>(stats.longest_present).count();
      char line[400];
      std::snprintf(line, sizeof line,
                    "%s seconds %.3f pixel_ops %ld presents %ld present_avg_ms %.4f "
                    "present_max_ms %.3f scale %d peak_rss_kb %ld threads %ld",
                    mode.c_str(), seconds, stats.pixel_ops, stats.presents,
                    stats.presents > 0 ? present_ms / static_cast<double>(stats.presents) : 0.0,
                    longest_ms, screen.Scale(), StatusKb("VmHWM:"), StatusKb("Threads:"));
      Say(line);
    } else {
      Say("error usage: window_probe init | show PNG KEYS | reopen | sweep | strokes");
      return 2;
    }
  } catch (const Halt& halt) {
    std::string written;
    for (const char c : io.Written()) written += c == '\n' ? std::string("\\n") : std::string(1, c);
    Say("halt " + std::to_string(halt.Status()) + " " + written);
    return 0;
  }
  graph.CloseGraph();
  return 0;
}

}  // namespace
}  // namespace dampplot

int main(int argc, char** argv) {
  return dampplot::Run(argc, argv);
}
