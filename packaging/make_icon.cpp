// Draws the program's icon at build time: the plot of the typical run (0 to 10, A 2, a 0.5, b 0,
// c 3) on the window-less device, shrunk to an icon; SCALE enlarges each of its pixels to a
// block, for the larger icons an installed web page wants. A FILE named .ico is the favicon: an
// icon file holding the PNG. The file is written as dampplot-png writes a picture: a regular file
// replaced whole, anything else (a device, a FIFO) in place, a link followed; nothing it could
// not write is removed.
//   dampplot-icon FILE.png|FILE.ico [SCALE]
#include <cstdio>
#include <optional>
#include <string>

#include "base/shown_text.h"
#include "driver/run_steps.h"
#include "packaging/icon.h"
#include "platform/console/memory_console_io.h"
#include "platform/windowless_devices.h"
#include "session/plot_session.h"
#include "tools/output_file.h"
#include "tools/png_options.h"

int main(int argc, char** argv) {
  using namespace dampplot;
  const std::optional<int> scale = argc == 3 ? ReadPngScale(argv[2]) : std::optional<int>(1);
  if (argc < 2 || argc > 3 || !scale) {
    std::fputs("usage: dampplot-icon FILE.png|FILE.ico [SCALE]\n", stderr);
    return kUsageStatus;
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

  const IndexedImage icon = Enlarged(PlotIcon(devices.graph.Pixels()), *scale);
  const std::string path = argv[1];
  const bool ico = path.ends_with(".ico");
  std::string error;
  const std::string png = PngBytes(icon);
  if (png.empty()) {
    error = Shown(path) + ": out of memory";
  } else if (ico && icon.width > kMaxIcoSize) {
    error = Shown(path) + ": an icon file's picture is at most 256 pixels wide";
  } else {
    const std::string bytes = ico ? IcoHoldingPng(png, icon.width) : png;
    error = WriteFileWhole(path, [&bytes](std::FILE* out) {
      return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    });
  }
  if (!error.empty()) {
    std::fprintf(stderr, "dampplot-icon: cannot write %s\n", error.c_str());
    return kOutputFailedStatus;
  }
  return 0;
}
