// The 17-character scientific form of a Real: 12 digits from the value scaled into 1..10,
// rounded to 11 on the twelfth.
#include <array>
#include <string>

#include "numerics/real_core.h"
#include "numerics/real_decimal_scale.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

constexpr int kGeneratedDigits = 12;
constexpr int kFixedPointFractionBits = 44;

int FloorDiv(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

}  // namespace

std::string FormatReal(Real value) {
  std::array<int, kGeneratedDigits> digits{};
  int decimal_exponent = 0;
  if (!value.IsZero()) {
    // log10 |value| estimated from the binary exponent; for every exponent w lands in [0.1, 10)
    // (the closest call, e = 221, keeps w below 9.91), so every digit below is 0..9.
    decimal_exponent = FloorDiv((value.ExponentField() - 128) * 77 + 5, 256);
    if (decimal_exponent == -39) decimal_exponent = -38;
    Real w = ScaleByPowerOfTen(Abs(value), -decimal_exponent);
    if (w < Real::FromInt(1)) {
      w = w * Real::FromInt(10);
      --decimal_exponent;
    }
    // 1 <= w < 10: 4 integer bits and 44 fraction bits hold its 40 significant bits exactly.
    const RealParts parts = Unpack(w);
    std::uint64_t fixed = parts.significand << (parts.scale + kFixedPointFractionBits);
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFixedPointFractionBits) - 1;
    for (int& digit : digits) {
      digit = static_cast<int>(fixed >> kFixedPointFractionBits);
      fixed = (fixed & kFractionMask) * 10;
    }
  }

  if (digits[kGeneratedDigits - 1] >= 5) {
    int i = kGeneratedDigits - 2;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == 9) {
      digits[static_cast<std::size_t>(i)] = 0;
      --i;
    }
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {  // 9.9999999999|5 and up
      digits[0] = 1;
      ++decimal_exponent;
    }
  }

  std::string text;
  text.reserve(17);
  text += value.IsNegative() ? '-' : ' ';
  text += static_cast<char>('0' + digits[0]);
  text += '.';
  for (int i = 1; i <= 10; ++i)
    text += static_cast<char>('0' + digits[static_cast<std::size_t>(i)]);
  text += 'E';
  text += decimal_exponent >= 0 ? '+' : '-';
  const int magnitude = decimal_exponent >= 0 ? decimal_exponent : -decimal_exponent;
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace dampplot
