// The arithmetic core of Real: its fields as an integer significand and a power of two, and the
// one rounding step every operation ends with.
#pragma once

#include <bit>
#include <cstdint>

#include "numerics/real.h"

namespace dampplot {

// A typedef, since only it takes __extension__, which keeps -Wpedantic quiet about __int128.
__extension__ typedef unsigned __int128 RealWide;  // NOLINT(modernize-use-using)

// The number of significant bits of value.
inline int WideBitWidth(RealWide value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 64 + static_cast<int>(std::bit_width(high));
  return static_cast<int>(std::bit_width(static_cast<std::uint64_t>(value)));
}

inline constexpr int kRealSignificandBits = 40;
inline constexpr std::uint64_t kRealFractionMask = (std::uint64_t{1} << 39) - 1;
inline constexpr std::uint64_t kRealHiddenBit = std::uint64_t{1} << 39;
// Biased exponent of a value whose significand, read as an integer, is scaled by 2^0.
inline constexpr int kRealExponentOfUnitScale = 129 + 39;

struct RealAccess {
  static constexpr Real Make(std::uint8_t exponent, std::uint64_t fraction, bool negative) {
    Real r;
    r.exponent_ = exponent;
    r.fraction_ = fraction;
    r.negative_ = negative;
    return r;
  }
};

// The constants behind Exp, Sin and Cos, each the Real nearest its value: ln 2 =
// 0x0.B17217F7D1CF79AB... (rounded up) and pi/2 = 0x1.921FB54442D1846... (rounded down).
inline constexpr Real kRealLn2 = RealAccess::Make(128, 0x317217F7D2, false);
inline constexpr int kRealHalfPiExponent = 129;
inline constexpr std::uint64_t kRealHalfPiFraction = 0x490FDAA221;
inline constexpr Real kRealHalfPi =
    RealAccess::Make(kRealHalfPiExponent, kRealHalfPiFraction, false);

// A non-zero Real as significand * 2^scale, the significand holding 40 bits with the top one set.
struct RealParts {
  std::uint64_t significand;
  int scale;
  bool negative;
};

inline RealParts Unpack(Real a) {
  return {kRealHiddenBit | a.FractionField(), a.ExponentField() - kRealExponentOfUnitScale,
          a.IsNegative()};
}

// magnitude * 2^scale, with the given sign, rounded to 40 significant bits: to nearest, a half
// unit away from zero. A rounded magnitude below 2^-128 gives zero. The rounding reads only the
// bit below the kept ones, so a magnitude cut toward zero anywhere below that bit rounds as the
// exact value does. For a value that cannot pass the largest Real: the operations that can
// overflow round in their own way, to fail with their operands.
Real RoundAndPack(bool negative, RealWide magnitude, int scale);

// The nearest Real to a finite long double within the Real's range, by the same rounding.
Real RealFromLongDouble(long double value);

inline Real Abs(Real a) {
  return a.IsNegative() ? -a : a;
}

// a with its fraction dropped toward zero, exactly.
Real IntegerPart(Real a);

}  // namespace dampplot
