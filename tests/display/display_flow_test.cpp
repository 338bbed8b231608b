// The whole run with a scripted console: both screens as the user sees them, the key codes each
// wait takes, and the screen left standing when the plot stops on a run-time error.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/program_flow.h"
#include "tests/display/display_bench.h"
#include "tests/display/golden_image.h"
#include "tests/display/screen_regions.h"

namespace dampplot {
namespace {

using namespace expected_colors;  // NOLINT(google-build-using-namespace)

// The typical run's six answers, typed: Enter is CR.
const std::string kTypedAnswers = "0\r10\r2\r0.5\r0\r3\r";

TEST(DisplayFlow, TypicalRunShowsTheSplashThenThePlotAndEndsWith0) {
  auto bench = std::make_unique<DisplayBench>(kTypedAnswers + "ab" + "q",
                                              MemoryConsoleIo::InputKind::kTyped);
  EXPECT_EQ(RunProgram(bench->platform).status, 0);
  EXPECT_EQ(bench->screen.opens, 2);
  ASSERT_EQ(bench->screen.at_close.size(), 2u);
  ExpectSameAsGolden(bench->screen.at_close[0], "splash");
  ExpectSameAsGolden(bench->screen.at_close[1], "plot_typical");
  EXPECT_EQ(bench->io.Waits().size(), 597u);
  EXPECT_FALSE(bench->graph.InGraphicsMode());
  EXPECT_EQ(bench->console.ReadKey(), 'q') << "each wait takes one key";
}

// Cursor up gives two codes: the splash takes the 0, the final wait its scan code.
TEST(DisplayFlow, TwoCodeKeyAtTheSplashAlsoServesTheFinalWait) {
  auto bench = std::make_unique<DisplayBench>(kTypedAnswers + "\x1b[A" + "q",
                                              MemoryConsoleIo::InputKind::kTyped);
  EXPECT_EQ(RunProgram(bench->platform).status, 0);
  ASSERT_EQ(bench->screen.at_close.size(), 2u);
  ExpectSameAsGolden(bench->screen.at_close[1], "plot_typical");
  EXPECT_EQ(bench->console.ReadKey(), 'q');
}

TEST(DisplayFlow, RunTimeErrorInThePlotLeavesItsScreenStanding) {
  const struct {
    std::string answers;
    std::string message;
    std::size_t pauses;
    bool vertical_axis;  // the last thing drawn before the stop, in x 140
    bool horizontal_axis;
  } cases[] = {
      {"0\n10\n0\n0.5\n0\n3\n ", "Runtime error 200 at DrawPlotScreen.\n", 0, true, false},
      {"-1e7\n-9999999\n1\n0\n0\n1\n ", "Runtime error 207 at DrawPlotScreen.\n", 0, false, false},
      {"5\n5\n2\n0.5\n0\n3\n ", "Runtime error 200 at DrawCurves.\n", 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    auto bench = std::make_unique<DisplayBench>(c.answers);
    EXPECT_EQ(RunProgram(bench->platform).status, std::stoi(c.message.substr(14, 3)));
    const std::string& out = bench->io.Output();
    ASSERT_GE(out.size(), c.message.size());
    EXPECT_EQ(out.substr(out.size() - c.message.size()), c.message);
    EXPECT_EQ(bench->io.Waits().size(), c.pauses);
    EXPECT_TRUE(bench->graph.InGraphicsMode());
    EXPECT_EQ(bench->screen.closes, 1) << "only the splash was closed";

    const Framebuffer& frame = bench->graph.Pixels();
    EXPECT_EQ(CountColour(frame, {0, 0, 639, 0}, kBlue), 640) << "the border";
    EXPECT_EQ(CountColour(frame, {140, 30, 140, 400}, kWhite) == 371, c.vertical_axis);
    // The horizontal axis of the third case lies somewhere in the plot's height.
    EXPECT_EQ(CountColour(frame, {150, 20, 150, 420}, kWhite) == 1, c.horizontal_axis);
  }
}

}  // namespace
}  // namespace dampplot
