// Draws the program's icon at build time: the plot of the typical run (0 to 10, A 2, a 0.5, b 0,
// c 3) on the window-less device, shrunk to an icon; SCALE enlarges each of its pixels to a
// block, for the larger icons an installed web page wants.
//   dampplot-icon FILE.png [SCALE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/screens.h"
#include "driver/program_flow.h"
#include "packaging/icon.h"
#include "platform/console/memory_console_io.h"
#include "platform/windowless_devices.h"
#include "session/plot_session.h"
#include "session/sample_tables.h"

int main(int argc, char** argv) {
  using namespace dampplot;
  const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc < 2 || argc > 3 || scale < 1 || scale > kMaxPngScale) {
    std::fputs("usage: dampplot-icon FILE.png [SCALE]\n", stderr);
    return 2;
  }
  PlotSession session;
  session.IntervalEnd = Real::FromInt(10);
  session.Amplitude = Real::FromInt(2);
  session.Decay = Real::FromInt(1) / Real::FromInt(2);
  session.Frequency = Real::FromInt(3);
  BuildSampleTables(session);
  BuildIntegralTable(session);
  FindValueRange(session);

  MemoryConsoleIo io("");
  WindowlessDevices devices(io);
  EnterGraphics(session, devices.platform);
  DrawPlotScreen(session, devices.platform);
  DrawCurves(session, devices.platform);

  std::string error;
  if (!WriteIndexedPng(Enlarged(PlotIcon(devices.graph.Pixels()), scale), argv[1], &error)) {
    std::fprintf(stderr, "dampplot-icon: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}
