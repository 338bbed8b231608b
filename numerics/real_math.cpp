// Exp, Sin and Cos: the steps in Real arithmetic, then the one transcendental function of an
// exact Real argument, rounded once to the nearest Real. That function is evaluated in long
// double; fixed-point kernels find the same rounding faster wherever it is clear (nearly always).
#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/real.h"
#include "numerics/real_core.h"
#include "numerics/real_fault.h"
#include "numerics/real_kernels.h"

namespace dampplot {
namespace {

// With 24 bits beyond the 40 of a Real the one rounding is correct except for true values within
// about 1e-7 of a unit from a halfway point.
static_assert(std::numeric_limits<long double>::digits >= 64, "long double too narrow");

// pi and 2pi are the Real pi/2 doubled and doubled again: exactly, one more in the exponent each
// time.
constexpr Real kMinusHalfPi = RealAccess::Make(kRealHalfPiExponent, kRealHalfPiFraction, true);
constexpr Real kTwoPi = RealAccess::Make(kRealHalfPiExponent + 2, kRealHalfPiFraction, false);
constexpr Real kOne = RealAccess::Make(129, 0, false);
// 2^y passes the largest Real, 2^127 less a little, from y = 127 on; an |a| of 128 or more is past
// that already, and would overflow the division that gives y.
constexpr Real kExp2Limit = RealAccess::Make(129 + 6, 0x7E00000000, false);  // 127 = 1.984375 * 2^6
constexpr std::uint8_t kExpArgumentLimitExponent = 129 + 7;                  // |a| >= 128
// |a| < 2^-21: the sine is a itself.
constexpr int kSmallestSineExponent = 129 - 21;

long double Exact(Real a) {
  return a.ToDouble();
}

// --- The long double evaluation, which defines the results ---

Real LongDoubleExp2(Real y) {
  return RealFromLongDouble(std::exp2(Exact(y)));
}

// sin of an angle already in -2pi..2pi, split into quadrants of the Real pi/2. k and the rest r
// are exact: k * pi/2 carries at most 43 bits and r is a multiple of 2^-39 below 2 whenever k > 0.
Real LongDoubleSinOfReducedAngle(Real angle) {
  const long double half_pi = Exact(kRealHalfPi);
  const long double magnitude = std::fabs(Exact(angle));
  int quadrant = 0;
  while (quadrant < 4 && magnitude >= (quadrant + 1) * half_pi) ++quadrant;
  const long double rest = magnitude - quadrant * half_pi;
  long double value = (quadrant % 2 == 0) ? std::sin(rest) : std::cos(rest);
  if (quadrant % 4 >= 2) value = -value;
  if (angle.IsNegative()) value = -value;
  return RealFromLongDouble(value);
}

// --- The fast path ---

// Whether the kernel value rounds as clearly as the true value: whether it lies more than 2^-16
// of a unit from a halfway point. The kernel errs by less than 2^-21 of a unit and the long double
// evaluation by a few 2^-24, so the true value and both evaluations then lie on the same side of
// that point and give the same Real. Not clear about once in 30000.
bool RoundsClearly(KernelValue value) {
  constexpr int kClearMarginBits = 16;
  static_assert(kKernelErrorBits > kClearMarginBits + 1, "no room for the long double error");
  if (value.magnitude == 0) return true;
  const int dropped = WideBitWidth(value.magnitude) - kRealSignificandBits;  // 24 or more
  const RealWide below = value.magnitude & ((RealWide{1} << dropped) - 1);
  const RealWide half = RealWide{1} << (dropped - 1);
  const RealWide distance = below >= half ? below - half : half - below;
  return distance > (RealWide{1} << (dropped - kClearMarginBits));
}

Real Exp2(Real y) {
  const KernelValue power = Exp2Kernel(y);
  if (!RoundsClearly(power)) return LongDoubleExp2(y);
  return RoundAndPack(false, power.magnitude, power.scale);
}

// The same quadrant split in fixed point, where it is exact too.
Real SinOfReducedAngle(Real angle) {
  if (angle.IsZero()) return Real();
  const RealParts parts = Unpack(angle);
  const int shift = parts.scale + kAngleFractionBits;
  // Never taken: a reduced angle is below 2pi, and 2^-37 or more (Frac of a quotient of 1 or
  // more is 2^-39 or more); the fixed point holds 2^-120 .. 8.
  if (shift < 0 || shift > 128 - 3 - kRealSignificandBits) {
    return LongDoubleSinOfReducedAngle(angle);
  }
  const RealWide magnitude = RealWide{parts.significand} << shift;
  constexpr RealWide kFixedHalfPi =
      RealWide{kRealHiddenBit | kRealHalfPiFraction}
      << (kRealHalfPiExponent - kRealExponentOfUnitScale + kAngleFractionBits);
  unsigned quadrant = 0;
  while (quadrant < 4 && magnitude >= (quadrant + 1) * kFixedHalfPi) ++quadrant;
  if (quadrant == 4) return LongDoubleSinOfReducedAngle(angle);  // never: the angle is below 2pi
  const KernelValue value = QuadrantKernel(magnitude - quadrant * kFixedHalfPi, quadrant % 2 == 1);
  if (!RoundsClearly(value)) return LongDoubleSinOfReducedAngle(angle);
  return RoundAndPack((quadrant >= 2) != angle.IsNegative(), value.magnitude, value.scale);
}

[[noreturn]] void ExpOverflow(Real a) {
  throw RealFault(RealFaultKind::kOverflow, RealOperation::kExp, a);
}

}  // namespace

Real Exp(Real a) {
  // Both bounds hold for either sign of a: the reciprocal comes after.
  if (a.ExponentField() >= kExpArgumentLimitExponent) ExpOverflow(a);
  const Real y = Abs(a) / kRealLn2;
  if (y >= kExp2Limit) ExpOverflow(a);
  const Real power = Exp2(y);
  return a.IsNegative() ? kOne / power : power;
}

Real Sin(Real a) {
  if (a.ExponentField() < kSmallestSineExponent) return a;
  Real angle = a;
  if (Abs(a) >= kTwoPi) {
    const Real turns = a / kTwoPi;
    angle = (turns - IntegerPart(turns)) * kTwoPi;  // keeps the sign of a
  }
  return SinOfReducedAngle(angle);
}

Real Cos(Real a) {
  return Sin(-(a + kMinusHalfPi));
}

}  // namespace dampplot
