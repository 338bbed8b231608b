#include "display/plot_geometry.h"

#include "display/plot_fault.h"
#include "numerics/real_fault.h"

namespace dampplot {
namespace {

Real R(std::int64_t value) {
  return Real::FromInt(value);
}

}  // namespace

// The axes and the mappings differ in the order of the operations and in where the constant is
// added; each is evaluated exactly as written, since the last pixel depends on it. A fault in one
// is told with the position it was placing.

std::int16_t VerticalAxisX(const PlotSession& s) {
  try {
    const Real quotient = ((-s.IntervalStart) * R(PlotWidth)) / (s.IntervalEnd - s.IntervalStart);
    return ScreenCoordinate(Trunc(quotient + R(PlotLeft)), 0);
  } catch (const RealFault& fault) {
    throw PlotFault(fault, PlotPosition::kVerticalAxisX);
  }
}

std::int16_t HorizontalAxisY(const PlotSession& s) {
  try {
    const Real quotient = (R(PlotHeight) * s.YMin) / (s.YMax - s.YMin);
    return ScreenCoordinate(Trunc(quotient), PlotBottom);
  } catch (const RealFault& fault) {
    throw PlotFault(fault, PlotPosition::kHorizontalAxisY);
  }
}

std::int16_t MapX(const PlotSession& s, Real x) {
  try {
    const Real quotient = (x - s.IntervalStart) / (s.IntervalEnd - s.IntervalStart);
    return ScreenCoordinate(Trunc(quotient * R(PlotWidth)), PlotLeft);
  } catch (const RealFault& fault) {
    throw PlotFault(fault, PlotPosition::kMapX);
  }
}

std::int16_t MapY(const PlotSession& s, Real v) {
  try {
    const Real quotient = (v - s.YMax) / (s.YMin - s.YMax);
    return ScreenCoordinate(Trunc(quotient * R(PlotHeight)), PlotTop);
  } catch (const RealFault& fault) {
    throw PlotFault(fault, PlotPosition::kMapY);
  }
}

std::int16_t SampleColumn(const PlotSession& s, int i) {
  return i == 1 ? PlotLeft : MapX(s, s.XTable[i]);
}

}  // namespace dampplot
