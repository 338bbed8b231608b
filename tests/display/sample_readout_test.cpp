// The values under the pointer: the sample nearest the pointer's column, inside the plot area.
#include "display/sample_readout.h"

#include <gtest/gtest.h>

#include <string>

#include "numerics/real_text.h"
#include "tests/display/sessions.h"

namespace dampplot {
namespace {

std::string SampleText(const PlotSession& s, int i) {
  return "x = " + FormatReal(s.XTable[i]) + ", f1 = " + FormatReal(s.F1Table[i]) +
         ", f2 = " + FormatReal(s.F2Table[i]) + ", f3 = " + FormatReal(s.F3Table[i]);
}

// In the typical run sample i (from 2 on) is drawn in column 140 + Trunc((i - 1) * 460 / 199):
// 142 for sample 2, 144 for 3, 146 for 4, 148 for 5, ..., 599 for sample 200, whose x falls
// short of the interval's end.
TEST(SampleReadout, TheSampleNearestThePointersColumnInsideThePlotArea) {
  const PlotSession session = TypicalSession();
  const SampleReadout readout(session);
  const struct {
    int x, y;
    int sample;  // 0: nothing to read
  } cases[] = {
      {140, 200, 1},   {141, 200, 1},    // as near 140 as 142: the first
      {142, 200, 2},   {143, 200, 2},    // as near 142 as 144: the first
      {144, 20, 3},    {146, 420, 4},    // the area's top and bottom rows
      {599, 200, 200}, {600, 200, 200},  // the area's right edge
      {139, 200, 0},   {601, 200, 0},    // the frame, left and right
      {300, 19, 0},    {300, 421, 0},    // the frame, top and bottom
      {-5, -5, 0},     {700, 500, 0},    // off the screen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readout.SampleAt(c.x, c.y), c.sample) << c.x << ", " << c.y;
    EXPECT_EQ(readout.TextAt(c.x, c.y), c.sample == 0 ? "" : SampleText(session, c.sample))
        << c.x << ", " << c.y;
  }
}

TEST(SampleReadout, ASessionWhoseSamplesCannotBePlacedReadsNothing) {
  const PlotSession equal_ends = Computed(R(5), R(5), R(2), Ratio(1, 2), R(0), R(3));
  EXPECT_EQ(SampleReadout(equal_ends).SampleAt(300, 200), 0);
  EXPECT_EQ(SampleReadout(equal_ends).TextAt(300, 200), "");
}

}  // namespace
}  // namespace dampplot
