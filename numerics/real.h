// Real: the 48-bit binary floating type of every number of a run.
//
// Byte 0 is the exponent e, biased by 129 (e == 0 is the value zero); bytes 1..5 hold the 39-bit
// fraction below an implicit leading 1, least significant byte first, and the top bit of byte 5
// is the sign. 40 significant bits, range 2^-128 .. (2 - 2^-39) * 2^126, no infinities, no NaN,
// no gradual underflow. A failing operation throws a RealFault (numerics/real_fault.h) and never
// returns.
#pragma once

#include <array>
#include <cstdint>

namespace dampplot {

class Real {
 public:
  using Bytes6 = std::array<std::uint8_t, 6>;

  constexpr Real() = default;  // zero

  // An exponent byte of 0 gives the one zero, whatever the other bytes hold.
  static Real FromBytes(const Bytes6& bytes);
  Bytes6 Bytes() const;

  // Exact for |value| <= 2^40; larger magnitudes are rounded like any other result.
  static Real FromInt(std::int64_t value);
  // Exact: every Real is a double.
  double ToDouble() const;

  bool IsZero() const { return exponent_ == 0; }
  bool IsNegative() const { return negative_; }
  std::uint8_t ExponentField() const { return exponent_; }
  // The 39 fraction bits below the implicit leading 1.
  std::uint64_t FractionField() const { return fraction_; }

  Real operator-() const;  // zero stays zero

  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);

  friend bool operator==(Real a, Real b);
  friend bool operator<(Real a, Real b);
  friend bool operator<=(Real a, Real b) { return !(b < a); }
  friend bool operator>(Real a, Real b) { return b < a; }
  friend bool operator>=(Real a, Real b) { return !(a < b); }

 private:
  // In this order the value takes 16 bytes and is passed and returned in two registers.
  std::uint64_t fraction_ = 0;  // 39 bits
  std::uint8_t exponent_ = 0;   // biased by 129; 0 means zero
  bool negative_ = false;

  friend struct RealAccess;  // the arithmetic core
};

// Toward zero, to a signed 32-bit integer; a fault, out of range, beyond that range.
std::int32_t Trunc(Real a);
Real Exp(Real a);  // overflows when |a| exceeds about 88.0296919311
Real Sin(Real a);
Real Cos(Real a);

}  // namespace dampplot
