#include "display/plot_geometry.h"

#include <string>

#include "base/run_stop.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

Real R(std::int64_t value) {
  return Real::FromInt(value);
}

// What a failure of the plot's mappings means for the run's values. Overflow keeps the number
// type's own reason.
std::string AcrossTheInterval(const RunError& error) {
  if (error.Code() == kDivisionByZeroError) return "the interval's start and end are equal";
  return {};
}

std::string AcrossTheRange(const RunError& error) {
  if (error.Code() == kDivisionByZeroError) return "f1 and f2 are 0 at every sample (is A or c 0?)";
  return {};
}

}  // namespace

// The axes and the mappings differ in the order of the operations and in where the constant is
// added; each is evaluated exactly as written, since the last pixel depends on it.

std::int16_t VerticalAxisX(const PlotSession& s) {
  const Real product = (-s.IntervalStart) * R(PlotWidth);
  const Real quotient =
      Explained([&] { return product / (s.IntervalEnd - s.IntervalStart); }, AcrossTheInterval);
  const Real place = quotient + R(PlotLeft);
  const std::int32_t x = Explained(
      [&] { return Trunc(place); },
      [&](const RunError& error) {
        if (error.Code() != kRangeCheckError) return std::string();
        return "the vertical axis (x = 0) falls at pixel " + ShortRealText(place) +
               ", too large to make a whole number of pixels (the interval is narrow for its "
               "distance from 0)";
      });
  return ScreenCoordinate(x, 0);
}

std::int16_t HorizontalAxisY(const PlotSession& s) {
  const Real product = R(PlotHeight) * s.YMin;
  const Real quotient = Explained([&] { return product / (s.YMax - s.YMin); }, AcrossTheRange);
  return ScreenCoordinate(Trunc(quotient), PlotBottom);
}

std::int16_t MapX(const PlotSession& s, Real x) {
  const Real quotient = Explained(
      [&] { return (x - s.IntervalStart) / (s.IntervalEnd - s.IntervalStart); }, AcrossTheInterval);
  return ScreenCoordinate(Trunc(quotient * R(PlotWidth)), PlotLeft);
}

std::int16_t MapY(const PlotSession& s, Real v) {
  const Real quotient = Explained([&] { return (v - s.YMax) / (s.YMin - s.YMax); }, AcrossTheRange);
  return ScreenCoordinate(Trunc(quotient * R(PlotHeight)), PlotTop);
}

}  // namespace dampplot
