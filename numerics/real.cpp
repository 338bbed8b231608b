/*
 * Carries out Real's arithmetic on integers: an operation unpacks its operands into 40-bit
 * significands and powers of two, combines them in 64 or 128 bits, and passes the result to
 * RoundAndPack, where rounding, overflow and underflow are settled. Negation, IntegerPart and the
 * byte conversions work on the fields directly and need no rounding. Comparisons turn each side
 * into one signed integer.
 */
#include "numerics/real.h"

#include <cmath>
#include <utility>

#include "base/run_stop.h"
#include "numerics/real_core.h"
#include "numerics/real_text.h"

namespace dampplot {

namespace {

constexpr const char* kOverflowReason =
    "a value grew past the number type's largest (about 1.7E+38)";

}  // namespace

// Brings the magnitude to exactly 40 bits, adjusting scale so that the value stays the same, then
// biases the exponent. For 10: width 4, shifted left by 36, scale -36, exponent 168 - 36 = 132,
// that is 1.25 * 2^3.
Real RoundAndPack(bool negative, RealWide magnitude, int scale) {
  if (magnitude == 0) return Real();
  const int width = WideBitWidth(magnitude);
  std::uint64_t significand;
  if (width > kRealSignificandBits) {
    const int dropped = width - kRealSignificandBits;
    const bool half_or_more = ((magnitude >> (dropped - 1)) & 1) != 0;
    RealWide kept = (magnitude >> dropped) + (half_or_more ? 1 : 0);
    scale += dropped;
    // 41 one-bits drop one and round up to 2^40, which needs 41 bits; halving it and raising scale
    // restores the 40-bit form.
    if ((kept >> kRealSignificandBits) != 0) {  // rounded up to the next power of two
      kept >>= 1;
      ++scale;
    }
    significand = static_cast<std::uint64_t>(kept);
  } else {
    significand = static_cast<std::uint64_t>(magnitude) << (kRealSignificandBits - width);
    scale -= kRealSignificandBits - width;
  }
  const int exponent = scale + kRealExponentOfUnitScale;
  // Exponent 0 is reserved for zero, so anything smaller than exponent 1 becomes zero. The test
  // follows rounding, which may still have lifted the value into range.
  if (exponent < 1) return Real();
  if (exponent > 255) throw RunError(kOverflowError, kOverflowReason);
  return RealAccess::Make(static_cast<std::uint8_t>(exponent), significand & kRealFractionMask,
                          negative);
}

Real RealFromLongDouble(long double value) {
  if (value == 0) return Real();
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  // The top 64 bits of the significand (all of it for the x87 format); bits cut below them lie
  // far below the rounding bit and cannot change the result.
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  // The fraction was multiplied by 2^64, so the scale gives that back. For 1, frexp yields 0.5 and
  // 1: 2^63 with scale -63.
  return RoundAndPack(value < 0, significand, exponent - 64);
}

Real IntegerPart(Real a) {
  if (a.ExponentField() < 129) return Real();  // |a| < 1
  // The number of stored bits worth less than 1. For 2.5 the exponent is 130, so 38 bits are
  // cleared and 2 remains; from exponent 168 on there are none, and the shift below would be
  // invalid.
  const int fraction_bits = kRealExponentOfUnitScale - a.ExponentField();
  if (fraction_bits <= 0) return a;
  const std::uint64_t kept = a.FractionField() & ~((std::uint64_t{1} << fraction_bits) - 1);
  return RealAccess::Make(a.ExponentField(), kept, a.IsNegative());
}

Real Real::FromBytes(const Bytes6& bytes) {
  if (bytes[0] == 0) return Real();  // every zero is the one zero
  std::uint64_t fraction = bytes[5] & 0x7Fu;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[static_cast<std::size_t>(i)];
  return RealAccess::Make(bytes[0], fraction, (bytes[5] & 0x80u) != 0);
}

Real::Bytes6 Real::Bytes() const {
  Bytes6 bytes{};
  bytes[0] = exponent_;
  for (std::size_t i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<std::uint8_t>(fraction_ >> (8 * (i - 1)));
  }
  // The fraction is below 2^39, so it leaves this bit free for the sign.
  if (negative_) bytes[5] = static_cast<std::uint8_t>(bytes[5] | 0x80u);
  return bytes;
}

Real Real::FromInt(std::int64_t value) {
  // Negating as unsigned gives 2^63 for the lowest int64_t, where a signed negation would
  // overflow.
  const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
  return RoundAndPack(value < 0, magnitude, 0);
}

double Real::ToDouble() const {
  if (IsZero()) return 0.0;
  const RealParts parts = Unpack(*this);
  const double magnitude = std::ldexp(static_cast<double>(parts.significand), parts.scale);
  return negative_ ? -magnitude : magnitude;
}

Real Real::operator-() const {
  if (IsZero()) return *this;
  Real r = *this;
  r.negative_ = !negative_;
  return r;
}

// The smaller operand keeps 8 bits below the last place of the larger and loses the rest toward
// zero before the exact sum is rounded.
Real operator+(Real a, Real b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  if (a.ExponentField() < b.ExponentField()) std::swap(a, b);
  const int distance = a.ExponentField() - b.ExponentField();
  // From 41 places apart the smaller is less than half a unit in the larger's last place; at 40 it
  // can still round a sum up.
  if (distance >= 41) return a;
  constexpr int kGuardBits = 8;
  const RealParts larger = Unpack(a);
  const RealParts smaller = Unpack(b);
  const std::uint64_t big = larger.significand << kGuardBits;
  const std::uint64_t small = (smaller.significand << kGuardBits) >> distance;
  const int scale = larger.scale - kGuardBits;
  if (larger.negative == smaller.negative) return RoundAndPack(larger.negative, big + small, scale);
  // With equal exponents no swap occurs, so the second operand may be the larger: 1 + (-1.5) takes
  // the last return and gives -0.5. Equal magnitudes give 0 here, which packs as the unsigned
  // zero.
  if (big >= small) return RoundAndPack(larger.negative, big - small, scale);
  return RoundAndPack(smaller.negative, small - big, scale);
}

Real operator-(Real a, Real b) {
  return a + (-b);
}

Real operator*(Real a, Real b) {
  if (a.IsZero() || b.IsZero()) return Real();
  const RealParts x = Unpack(a);
  const RealParts y = Unpack(b);
  return RoundAndPack(x.negative != y.negative, RealWide{x.significand} * y.significand,
                      x.scale + y.scale);
}

Real operator/(Real a, Real b) {
  // Tested before the zero dividend, so 0/0 throws too.
  if (b.IsZero()) throw RunError(kDivisionByZeroError, "a division by zero");
  if (a.IsZero()) return Real();
  const RealParts x = Unpack(a);
  const RealParts y = Unpack(b);
  // 41 or 42 quotient bits: enough for the rounding bit; the cut remainder cannot change it.
  constexpr int kQuotientShift = kRealSignificandBits + 1;
  const RealWide quotient = (RealWide{x.significand} << kQuotientShift) / y.significand;
  return RoundAndPack(x.negative != y.negative, quotient, x.scale - y.scale - kQuotientShift);
}

namespace {

// A signed integer ordered as the values are: exponent and fraction read as one magnitude.
std::int64_t OrderKey(Real a) {
  // The exponent sits above the 39 fraction bits, so it outweighs them; the whole takes 47 bits
  // and negates without overflow.
  const auto magnitude =
      static_cast<std::int64_t>((std::uint64_t{a.ExponentField()} << 39) | a.FractionField());
  return a.IsNegative() ? -magnitude : magnitude;
}

}  // namespace

bool operator==(Real a, Real b) {
  return OrderKey(a) == OrderKey(b);
}
bool operator<(Real a, Real b) {
  return OrderKey(a) < OrderKey(b);
}

namespace {

[[noreturn]] void TruncOutOfRange(Real a) {
  throw RunError(kRangeCheckError, ShortRealText(a) + " lies outside the 32-bit whole numbers");
}

}  // namespace

std::int32_t Trunc(Real a) {
  if (a.ExponentField() < 129) return 0;  // |a| < 1, zero included
  // Rejects 2^32 and above, which keeps the right shift below at 8 or more.
  if (a.ExponentField() >= 129 + 32) TruncOutOfRange(a);
  const RealParts parts = Unpack(a);  // scale <= -8 here
  const auto magnitude = static_cast<std::int64_t>(parts.significand >> -parts.scale);
  const std::int64_t value = parts.negative ? -magnitude : magnitude;
  // Checked after the cut: -2147483648.5 becomes INT32_MIN and passes, while 2147483648 throws.
  if (value < INT32_MIN || value > INT32_MAX) TruncOutOfRange(a);
  return static_cast<std::int32_t>(value);
}

}  // namespace dampplot
