// Exp, Sin and Cos: the steps in Real arithmetic, then the one transcendental function of an
// exact Real argument in long double, rounded once to the nearest Real.
#include <cmath>
#include <limits>

#include "numerics/real.h"
#include "numerics/real_constants.h"
#include "numerics/real_core.h"
#include "platform/run_stop.h"

namespace dampplot {
namespace {

// With 24 bits beyond the 40 of a Real the one rounding is correct except for true values within
// about 1e-7 of a unit from a halfway point.
static_assert(std::numeric_limits<long double>::digits >= 64, "long double too narrow");

constexpr int kOverflowError = 205;
// |a| < 2^-21: the sine is a itself.
constexpr int kSmallestSineExponent = 129 - 21;

long double Exact(Real a) {
  return a.ToDouble();
}

// sin of an angle already in -2pi..2pi, split into quadrants of the Real pi/2. k and the rest r
// are exact: k * pi/2 carries at most 43 bits and r is a multiple of 2^-39 below 2 whenever k > 0.
Real SinOfReducedAngle(Real angle) {
  const long double half_pi = Exact(RealHalfPi());
  const long double magnitude = std::fabs(Exact(angle));
  int quadrant = 0;
  while (quadrant < 4 && magnitude >= (quadrant + 1) * half_pi) ++quadrant;
  const long double rest = magnitude - quadrant * half_pi;
  long double value = (quadrant % 2 == 0) ? std::sin(rest) : std::cos(rest);
  if (quadrant % 4 >= 2) value = -value;
  if (angle.IsNegative()) value = -value;
  return RealFromLongDouble(value);
}

}  // namespace

// ln 2 = 0x0.B17217F7D1CF79AB... (up); pi/2 = 0x1.921FB54442D1846... (down).
Real RealLn2() {
  return RealAccess::Make(128, 0x317217F7D2, false);
}
Real RealHalfPi() {
  return RealAccess::Make(129, 0x490FDAA221, false);
}

Real Exp(Real a) {
  const Real y = Abs(a) / RealLn2();
  if (y >= Real::FromInt(128)) throw RunError(kOverflowError);
  // Overflows (205) from 2^127 on, for either sign of a, before any reciprocal.
  const Real power = RealFromLongDouble(std::exp2(Exact(y)));
  return a.IsNegative() ? Real::FromInt(1) / power : power;
}

Real Sin(Real a) {
  if (a.ExponentField() < kSmallestSineExponent) return a;
  const Real half_pi = RealHalfPi();
  const Real pi = half_pi + half_pi;
  const Real two_pi = pi + pi;
  Real angle = a;
  if (Abs(a) >= two_pi) {
    const Real turns = a / two_pi;
    angle = (turns - IntegerPart(turns)) * two_pi;  // keeps the sign of a
  }
  return SinOfReducedAngle(angle);
}

Real Cos(Real a) {
  return Sin(-(a + -RealHalfPi()));
}

}  // namespace dampplot
