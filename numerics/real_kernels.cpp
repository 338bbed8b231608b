// Fixed-point kernels: numbers below 1 as 64-bit fractions (units of u = 2^-64), products cut
// toward zero. Error figures count u: a cut product loses below 1, a rounded constant 1/2.
#include "numerics/real_kernels.h"

#include <array>
#include <cstdint>

namespace dampplot {
namespace {

using Fraction = std::uint64_t;  // value / 2^64

Fraction MulHigh(Fraction a, Fraction b) {
  return static_cast<Fraction>((RealWide{a} * b) >> 64);
}

// 1/n! rounded to a Fraction, for 2 <= n <= 20.
constexpr Fraction InverseFactorial(int n) {
  std::uint64_t factorial = 1;
  for (int i = 2; i <= n; ++i) factorial *= static_cast<std::uint64_t>(i);
  return static_cast<Fraction>(((RealWide{1} << 64) + factorial / 2) / factorial);
}

// Taylor coefficients in the order Horner's scheme takes them, the highest power first.
template <int kCount>
constexpr std::array<Fraction, kCount> InverseFactorials(int first, int step) {
  std::array<Fraction, kCount> c{};
  for (int i = 0; i < kCount; ++i)
    c[static_cast<std::size_t>(i)] = InverseFactorial(first + (kCount - 1 - i) * step);
  return c;
}

// --- 2^y ---

// 2^(j/32) - 1 for j = 0..31, rounded.
constexpr std::array<Fraction, 32> kExp2Table = {
    0x0000000000000000, 0x059b0d31585743ae, 0x0b5586cf9890f62a, 0x11301d0125b50a4f,
    0x172b83c7d517adce, 0x1d4873168b9aa780, 0x2387a6e75623866c, 0x29e9df51fdee12c2,
    0x306fe0a31b7152df, 0x371a7373aa9caa71, 0x3dea64c12342235b, 0x44e086061892d031,
    0x4bfdad5362a271d4, 0x5342b569d4f81df1, 0x5ab07dd48542958d, 0x6247eb03a5584b1f,
    0x6a09e667f3bcc909, 0x71f75e8ec5f73dd2, 0x7a11473eb0186d7d, 0x82589994cce128ad,
    0x8ace5422aa0db5ba, 0x93737b0cdc5e4f45, 0x9c49182a3f0901c8, 0xa5503b23e255c8b4,
    0xae89f995ad3ad5e8, 0xb7f76f2fb5e46eaa, 0xc199bdd85529c222, 0xcb720dcef9069150,
    0xd5818dcfba48725e, 0xdfc97337b9b5eb97, 0xea4afa2a490d9859, 0xf50765b6e4540675,
};
constexpr Fraction kLn2 = 0xb17217f7d1cf79ac;  // rounded
constexpr int kExp2TableBits = 5;
// 1/8!, 1/7!, ..., 1/2!
constexpr auto kExpCoefficients = InverseFactorials<7>(2, 1);

}  // namespace

// y = n + j/32 + g with g < 1/32; 2^y = 2^n * 2^(j/32) * e^t, t = g ln 2 < 0.0217. e^t - 1 is
// t + t^2 (1/2! + t/3! + ... + t^6/8!), whose remainder is below t^9/9! < 2^-68. Errors: t 1.1 u,
// the bracket 1.6 u, e^t - 1 2.2 u, the table entry 1/2 u, the product with it 1 u + 2 * 2.2 u; the
// bits of y below 2^-64 (only for y < 2^-24) 1.4 u: 9 u in all, on a value in [1, 2) where a unit
// of the Real is 2^25 u: 2^-21.8 of a unit.
KernelValue Exp2Kernel(Real y) {
  if (y.IsZero()) return {RealWide{1} << 64, -64};
  const RealParts parts = Unpack(y);
  // y in 64.64 fixed point; y < 128 keeps the integer part in 7 bits.
  const int shift = parts.scale + 64;
  const RealWide fixed =
      shift >= 0 ? RealWide{parts.significand} << shift : RealWide{parts.significand} >> -shift;
  const int n = static_cast<int>(fixed >> 64);
  const auto f = static_cast<Fraction>(fixed);
  const auto j = static_cast<std::size_t>(f >> (64 - kExp2TableBits));
  const Fraction g = f & ((Fraction{1} << (64 - kExp2TableBits)) - 1);

  const Fraction t = MulHigh(g, kLn2);
  Fraction bracket = 0;
  for (const Fraction c : kExpCoefficients) bracket = c + MulHigh(t, bracket);
  const Fraction exp_t_minus_1 = t + MulHigh(t, MulHigh(t, bracket));
  const Fraction entry = kExp2Table[j];
  // (1 + entry)(1 + exp_t_minus_1), in [1, 2) with 64 fraction bits.
  const RealWide magnitude =
      (RealWide{1} << 64) + entry + exp_t_minus_1 + MulHigh(entry, exp_t_minus_1);
  return {magnitude, n - 64};
}

namespace {

// --- sin and cos ---

// pi/2 and pi/4 with kAngleFractionBits fraction bits, cut.
constexpr RealWide kTrueHalfPi = (RealWide{0x1921fb54442d184} << 64) | 0x69898cc51701b839;
constexpr RealWide kTrueQuarterPi = kTrueHalfPi >> 1;
// 1/19!, 1/17!, ..., 1/3! and 1/18!, 1/16!, ..., 1/2!.
constexpr auto kSinCoefficients = InverseFactorials<9>(3, 2);
constexpr auto kCosCoefficients = InverseFactorials<9>(2, 2);

// z (c1 - z (c2 - z (... - z c9))) for z = x^2 < 0.62: every bracket stays positive, as each
// coefficient is at least 12 times the next. The remainder of both series is below 2^-68. With z
// cut by up to 2.6 u, each bracket adds at most 1.6 u to 0.62 times the error of the one inside:
// 4.2 u at most. The last product gives 4.1 u for sin, 4.9 u for cos (its bracket is near 1/2).
template <std::size_t kCount>
Fraction AlternatingSeries(Fraction z, const std::array<Fraction, kCount>& coefficients) {
  Fraction bracket = 0;
  for (const Fraction c : coefficients) bracket = c - MulHigh(z, bracket);
  return MulHigh(z, bracket);
}

}  // namespace

// r above pi/4 is folded to pi/2 - r with sin and cos swapped, so that x <= pi/4. That difference
// loses nothing that matters: it is 2^-40 or more, and pi/2 is held to 2^-120. sin x = x (1 - S)
// and cos x = 1 - C with S and C the series above. cos: 4.9 u on a value in [0.7, 1], 2^-21.7 of a
// unit. sin: S adds 4.7 u relative (over 1 - S >= 0.89), the 64 bits kept of x 2 u relative: 6.7 u
// relative, 2^-21.2 of a unit.
KernelValue QuadrantKernel(RealWide r, bool cosine) {
  const bool fold = r > kTrueQuarterPi;
  const RealWide x = fold ? kTrueHalfPi - r : r;
  const auto x_fraction = static_cast<Fraction>(x >> (kAngleFractionBits - 64));
  const Fraction z = MulHigh(x_fraction, x_fraction);
  if (cosine != fold) {
    return {(RealWide{1} << 64) - AlternatingSeries(z, kCosCoefficients), -64};
  }
  if (x == 0) return {0, 0};
  // x = significand * 2^exponent with 64 significant bits.
  const int width = WideBitWidth(x);
  const std::uint64_t significand = width > 64 ? static_cast<std::uint64_t>(x >> (width - 64))
                                               : static_cast<std::uint64_t>(x) << (64 - width);
  const int exponent = width - 64 - kAngleFractionBits;
  const Fraction s = AlternatingSeries(z, kSinCoefficients);
  return {(RealWide{significand} << 64) - RealWide{significand} * s, exponent - 64};
}

}  // namespace dampplot
