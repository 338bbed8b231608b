// The curve phase of the interactive program on the real console and a window-less device: the
// wall time of DrawCurves, which its 597 pauses of 14 ms set, and the processor time used
// meanwhile. Prints "key value" lines:
//   pauses 597 / pause_ms 14 / wall_ms ... / cpu_ms ...
// Run it with standard input not a terminal (</dev/null) so that nothing reads keys.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "devices/terminal/terminal_io.h"
#include "display/screens.h"
#include "driver/run_steps.h"
#include "platform/windowless_devices.h"
#include "session/plot_session.h"
#include "tests/support/sessions.h"

namespace dampplot {
namespace {

double CpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int Measure() {
  PlotSession session = TypicalSession();

  TerminalIo io;
  WindowlessDevices devices(io);
  Platform& platform = devices.platform;
  // The plot's steps as the program has them, the curves timed.
  double cpu = 0;
  std::chrono::duration<double, std::milli> wall{};
  for (const PhaseStep& step : RunSteps(RunPart::kPlot)) {
    if (step.phase != Phase::kDrawCurves) {
      step.operation(session, platform, {});
      continue;
    }
    const double cpu_before = CpuMilliseconds();
    const auto wall_before = std::chrono::steady_clock::now();
    step.operation(session, platform, {});
    wall = std::chrono::steady_clock::now() - wall_before;
    cpu = CpuMilliseconds() - cpu_before;
  }

  constexpr int kPauses = 3 * (SampleCount - 1);
  std::printf("pauses %d\npause_ms %d\nwall_ms %.3f\ncpu_ms %.3f\n", kPauses, CurveStepDelay,
              wall.count(), cpu);
  return 0;
}

}  // namespace
}  // namespace dampplot

int main() {
  return dampplot::Measure();
}
