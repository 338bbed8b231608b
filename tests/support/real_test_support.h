// Building Real values for tests by their exact value, and showing their bits in failures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "numerics/real.h"
#include "numerics/real_fault.h"

namespace dampplot::testing {

// The Real of (-1)^negative * significand * 2^scale; the significand must fit 40 bits exactly
// (it is normalised here) and the value must lie in range.
inline Real RealOf(std::uint64_t significand, int scale, bool negative = false) {
  if (significand == 0) return Real();
  while (significand < (std::uint64_t{1} << 39)) {
    significand <<= 1;
    --scale;
  }
  if (significand >= (std::uint64_t{1} << 40)) throw std::logic_error("more than 40 bits");
  const int exponent = scale + 39 + 129;
  if (exponent < 1 || exponent > 255) throw std::logic_error("out of range");
  const std::uint64_t fraction = significand - (std::uint64_t{1} << 39);
  Real::Bytes6 bytes{};
  bytes[0] = static_cast<std::uint8_t>(exponent);
  for (std::size_t i = 1; i <= 5; ++i)
    bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
  if (negative) bytes[5] = static_cast<std::uint8_t>(bytes[5] | 0x80u);
  return Real::FromBytes(bytes);
}

// The Real whose value is exactly d.
inline Real Exactly(double d) {
  if (d == 0) return Real();
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(d), &exponent);
  const double significand = std::ldexp(fraction, 40);
  if (significand != std::floor(significand)) throw std::logic_error("more than 40 bits");
  return RealOf(static_cast<std::uint64_t>(significand), exponent - 40, d < 0);
}

inline Real Largest() {
  return RealOf((std::uint64_t{1} << 40) - 1, 126 - 39);
}
inline Real Smallest() {
  return RealOf(1, -128);
}

// "81 0000000000 +": exponent byte, fraction, sign.
inline std::string Show(Real r) {
  char text[40];
  std::snprintf(text, sizeof text, "%02X %010llX %c", r.ExponentField(),
                static_cast<unsigned long long>(r.FractionField()), r.IsNegative() ? '-' : '+');
  return text;
}

// "overflow", "division by zero", "out of range"; "" for no fault.
inline std::string FaultName(std::optional<RealFaultKind> kind) {
  if (!kind) return "";
  switch (*kind) {
    case RealFaultKind::kDivisionByZero:
      return "division by zero";
    case RealFaultKind::kOverflow:
      return "overflow";
    case RealFaultKind::kOutOfRange:
      return "out of range";
  }
  return "unknown fault";
}

// The outcome of an operation that fails: "fault: overflow".
inline std::string Failed(RealFaultKind kind) {
  return "fault: " + FaultName(kind);
}

// Show of the result of f, or Failed(kind) of the fault it throws.
template <typename F>
std::string Outcome(F f) {
  try {
    return Show(f());
  } catch (const RealFault& fault) {
    return Failed(fault.Kind());
  }
}

}  // namespace dampplot::testing
