#include "display/plot_geometry.h"

namespace dampplot {
namespace {

Real R(std::int64_t value) {
  return Real::FromInt(value);
}

}  // namespace

// The axes and the mappings differ in the order of the operations and in where the constant is
// added; each is evaluated exactly as written, since the last pixel depends on it.

std::int16_t VerticalAxisX(const PlotSession& s) {
  const Real product = (-s.IntervalStart) * R(PlotWidth);
  const Real quotient = product / (s.IntervalEnd - s.IntervalStart);
  return ScreenCoordinate(Trunc(quotient + R(PlotLeft)), 0);
}

std::int16_t HorizontalAxisY(const PlotSession& s) {
  const Real product = R(PlotHeight) * s.YMin;
  const Real quotient = product / (s.YMax - s.YMin);
  return ScreenCoordinate(Trunc(quotient), PlotBottom);
}

std::int16_t MapX(const PlotSession& s, Real x) {
  const Real quotient = (x - s.IntervalStart) / (s.IntervalEnd - s.IntervalStart);
  return ScreenCoordinate(Trunc(quotient * R(PlotWidth)), PlotLeft);
}

std::int16_t MapY(const PlotSession& s, Real v) {
  const Real quotient = (v - s.YMax) / (s.YMin - s.YMax);
  return ScreenCoordinate(Trunc(quotient * R(PlotHeight)), PlotTop);
}

}  // namespace dampplot
