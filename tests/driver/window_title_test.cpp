// The plot window's title: the run's values in the label digits without trailing zeros.
#include "driver/window_title.h"

#include <gtest/gtest.h>

#include <string>

#include "numerics/real_text.h"

namespace dampplot {
namespace {

Real R(const std::string& text) {
  const std::optional<Real> value = ParseRealToken(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(Real::FromInt(0));
}

TEST(WindowTitle, ShortTextIsTheLabelsDigitsWithoutTrailingZeros) {
  const struct {
    std::string typed, shown;
  } cases[] = {
      {"0", "0"},
      {"10", "10"},
      {"100", "100"},
      {"-3", "-3"},
      {"1234.5", "1234.5"},
      {"0.5", "0.5"},
      {"0.001", "0.001"},
      {"1e-5", "0.00001"},             // the last exponent written out
      {"1e-6", "1E-06"},               // then scientific
      {"12345678901", "12345678901"},  // 11 digits before the point
      {"1e11", "1E+11"},
      {"-1.5e20", "-1.5E+20"},
      {"0.333333333333333", "0.33333333333"},  // the label's 11 digits, rounded
      {"0.666666666666666", "0.66666666667"},
      {"99999999999.9", "1E+11"},  // rounded up into the next power of ten
  };
  for (const auto& c : cases) EXPECT_EQ(ShortRealText(R(c.typed)), c.shown) << c.typed;
}

TEST(WindowTitle, NamesTheFunctionAndTheInterval) {
  const struct {
    const char* values[6];  // start, end, A, a, b, c
    std::string title;
  } cases[] = {
      {{"0", "10", "2", "0.5", "0", "3"}, "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10"},
      {{"-10", "-0.5", "-2", "-0.5", "-1", "-3"},
       "dampplot: -2*exp(0.5*x-1)*sin(-3*x), x from -10 to -0.5"},
      {{"5", "5", "0", "0", "1e-7", "1e30"},
       "dampplot: 0*exp(-0*x+1E-07)*sin(1E+30*x), x from 5 to 5"},
  };
  for (const auto& c : cases) {
    PlotSession session;
    session.IntervalStart = R(c.values[0]);
    session.IntervalEnd = R(c.values[1]);
    session.Amplitude = R(c.values[2]);
    session.Decay = R(c.values[3]);
    session.ExpShift = R(c.values[4]);
    session.Frequency = R(c.values[5]);
    EXPECT_EQ(PlotWindowTitle(session), c.title);
  }
}

}  // namespace
}  // namespace dampplot
