// The phase runner: how each way the steps end becomes the status and the console's message.
#include "driver/phase_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "numerics/real.h"
#include "platform/console/memory_console_io.h"

namespace dampplot {
namespace {

// Runs small scripted steps through PhaseRunner and checks the returned status together with the
// text left on the console. A case enters its phases through InPhase on the same runner whose Run
// is executing the steps. An error yields its code and a message naming the phase it was met in,
// or the program when no phase is running, while a Halt yields its status and no text.
TEST(PhaseRunner, StatusAndMessageForEachWayTheStepsEnd) {
  using Steps = std::function<void(PhaseRunner&)>;
  const struct {
    const char* what;
    Steps steps;
    int status;
    std::string message;
  } cases[] = {
      {"steps return", [](PhaseRunner& p) { p.InPhase(Phase::kReadParameters, [] {}); }, 0, ""},
      {"error in a phase",
       [](PhaseRunner& p) {
         p.InPhase(Phase::kBuildSampleTables, [] { Exp(Real::FromInt(100)); });
       },
       205, "Runtime error 205 at BuildSampleTables.\n"},
      {"error in the second phase",
       [](PhaseRunner& p) {
         p.InPhase(Phase::kEnterGraphics, [] {});
         // Real() is zero, so this divides by zero; the message must name this phase and not the
         // finished one before it.
         p.InPhase(Phase::kDrawPlotScreen, [] { Real::FromInt(1) / Real(); });
       },
       200, "Runtime error 200 at DrawPlotScreen.\n"},
      {"error after the last phase",
       [](PhaseRunner& p) {
         p.InPhase(Phase::kDrawCurves, [] {});
         // 2^40 is 1099511627776, past the 32-bit range of Trunc.
         Trunc(Real::FromInt(std::int64_t{1} << 40));
       },
       207, "Runtime error 207 at dampplot.\n"},
      // The console's pending I/O error.
      {"error before any phase", [](PhaseRunner&) { throw RunError(106); }, 106,
       "Runtime error 106 at dampplot.\n"},
      {"stop in a phase",
       [](PhaseRunner& p) { p.InPhase(Phase::kReadKey, [] { throw Halt(255); }); }, 255, ""},
      {"stop with status 0",
       [](PhaseRunner& p) { p.InPhase(Phase::kEnterGraphics, [] { throw Halt(0); }); }, 0, ""},
  };
  for (const auto& c : cases) {
    // A fresh console and runner keep one case's output and phase out of the next.
    MemoryConsoleIo io("");
    Console console(io);
    PhaseRunner phases(console);
    EXPECT_EQ(phases.Run([&] { c.steps(phases); }), c.status) << c.what;
    EXPECT_EQ(io.Output(), c.message) << c.what;
  }
}

}  // namespace
}  // namespace dampplot
