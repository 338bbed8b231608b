// Whole screens compared pixel for pixel with their reference pictures (see golden_image.h).
#include <gtest/gtest.h>

#include <memory>

#include "display/plot_geometry.h"
#include "display/screens.h"
#include "tests/display/display_bench.h"
#include "tests/display/golden_image.h"
#include "tests/display/sessions.h"

namespace dampplot {
namespace {

// The plot screen as it stands when the run waits for its last key.
Framebuffer PlotAfterTheCurves(PlotSession session) {
  auto bench = std::make_unique<DisplayBench>();
  bench->EnterGraphicsMode();
  DrawPlotScreen(session, bench->platform);
  DrawCurves(session, bench->platform);
  return bench->graph.Pixels();
}

TEST(Golden, SplashOfTheTypicalRun) {
  auto bench = std::make_unique<DisplayBench>(" ");
  bench->EnterGraphicsMode();
  PlotSession session = TypicalSession();
  ShowSplash(session, bench->platform);
  ASSERT_EQ(bench->screen.at_close.size(), 1u);
  ExpectMatchesGolden(bench->screen.at_close.back(), "splash");
}

TEST(Golden, PlotOfTheTypicalRun) {
  ExpectMatchesGolden(PlotAfterTheCurves(TypicalSession()), "plot_typical");
}

// Wholly below 0: the vertical axis stands right of the frame, at x 624.
TEST(Golden, PlotOfANegativeInterval) {
  const PlotSession session = Computed(R(-10), Ratio(-1, 2), R(1), Ratio(-3, 10), R(0), R(2));
  ASSERT_EQ(VerticalAxisX(session), 624);
  ExpectMatchesGolden(PlotAfterTheCurves(session), "plot_negative");
}

// From 10 down to 0: the left edge stands for 10, and there is no vertical axis.
TEST(Golden, PlotOfAReversedInterval) {
  ExpectMatchesGolden(PlotAfterTheCurves(Computed(R(10), R(0), R(2), Ratio(1, 2), R(0), R(3))),
                      "plot_reversed");
}

}  // namespace
}  // namespace dampplot
