// Draws the program's icon at build time: the plot of the typical run (0 to 10, A 2, a 0.5, b 0,
// c 3) on the window-less device, shrunk to an icon; SCALE enlarges each of its pixels to a
// block, for the larger icons an installed web page wants. A FILE named .ico is the favicon: an
// icon file holding the PNG.
//   dampplot-icon FILE.png|FILE.ico [SCALE]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/run_steps.h"
#include "packaging/icon.h"
#include "platform/console/memory_console_io.h"
#include "platform/windowless_devices.h"
#include "session/plot_session.h"

namespace {

// Writes `bytes` to `path`; false with the reason in `*error`, and nothing left behind.
bool WriteBytes(const std::string& bytes, const std::string& path, std::string* error) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    *error = path + ": " + std::strerror(errno);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dampplot;
  const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc < 2 || argc > 3 || scale < 1 || scale > kMaxPngScale) {
    std::fputs("usage: dampplot-icon FILE.png|FILE.ico [SCALE]\n", stderr);
    return 2;
  }
  PlotSession session;
  session.IntervalEnd = Real::FromInt(10);
  session.Amplitude = Real::FromInt(2);
  session.Decay = Real::FromInt(1) / Real::FromInt(2);
  session.Frequency = Real::FromInt(3);

  MemoryConsoleIo io("");
  WindowlessDevices devices(io);
  for (const RunPart part : {RunPart::kComputation, RunPart::kPlot}) {
    for (const PhaseStep& step : RunSteps(part)) step.operation(session, devices.platform, {});
  }

  const IndexedImage icon = Enlarged(PlotIcon(devices.graph.Pixels()), scale);
  const std::string path = argv[1];
  const bool ico = path.ends_with(".ico");
  std::string error;
  const std::string png = PngBytes(icon);
  if (png.empty()) {
    error = path + ": out of memory";
  } else if (ico && icon.width > kMaxIcoSize) {
    error = path + ": an icon file's picture is at most 256 pixels wide";
  }
  if (!error.empty() || !WriteBytes(ico ? IcoHoldingPng(png, icon.width) : png, path, &error)) {
    std::fprintf(stderr, "dampplot-icon: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}
