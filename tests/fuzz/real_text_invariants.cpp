// ReadReal on arbitrary bytes, checked against an independent reading of the number syntax: the
// blanks skipped, the token collected, whether it is a number, and its value within the rounding
// that the step-by-step accumulation and scaling allow.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/real.h"
#include "numerics/real_text.h"
#include "platform/run_stop.h"
#include "tests/fuzz/invariants.h"
#include "tests/fuzz/printable.h"

namespace dampplot::fuzz {
namespace {

// (2 - 2^-39) * 2^126 and 2^-128.
const double kLargestReal = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
const double kSmallestReal = std::ldexp(1.0, -128);
// Every step of reading rounds to 40 bits; fewer than a hundred steps stay far inside this.
constexpr double kTolerance = 1e-9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

struct Expected {
  enum Kind { kNumber, kNotANumber, kEitherWay } kind = kNotANumber;
  double value = 0;  // kNumber: the decimal value, correctly rounded to double
};

Expected Number(double value) { return {Expected::kNumber, value}; }
Expected NotANumber() { return {Expected::kNotANumber, 0}; }
Expected EitherWay() { return {Expected::kEitherWay, 0}; }

bool Near(double x, double limit) { return std::fabs(x - limit) <= limit * kTolerance; }

// What the number syntax says of one collected token (non-empty, no blanks, at most 64 chars).
Expected Expect(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string digits;
  int fraction_digits = 0;
  bool mantissa = false;
  while (i < t.size() && IsDigit(t[i])) digits += t[i++], mantissa = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa = true;
    while (i < t.size() && IsDigit(t[i])) digits += t[i++], ++fraction_digits;
  }
  if (!mantissa) return NotANumber();

  long long exponent = 0;
  bool exponent_decided = true;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) exponent_negative = t[i++] == '-';
    const bool hex = i < t.size() && t[i] == '$';
    if (hex) ++i;
    const std::size_t first = i;
    while (i < t.size() && (hex ? IsHexDigit(t[i]) : IsDigit(t[i]))) ++i;
    if (i == first) return NotANumber();
    std::string_view body = t.substr(first, i - first);
    const std::size_t all_digits = body.size();
    while (body.size() > 1 && body.front() == '0') body.remove_prefix(1);
    if (hex) {
      if (body.size() > 8) return NotANumber();  // more than 32 bits
      // Leading zeros beyond 32 bits: whether they count is not pinned down.
      if (all_digits > 8) exponent_decided = false;
      const auto bits = static_cast<std::uint32_t>(std::strtoul(std::string(body).c_str(), nullptr, 16));
      exponent = static_cast<std::int32_t>(bits);
    } else {
      if (body.size() > 3) exponent = 1000;  // far outside the range either way
      else exponent = std::strtol(std::string(body).c_str(), nullptr, 10);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != t.size()) return NotANumber();  // text left over
  if (exponent < -63 || exponent > 63) return exponent_decided ? NotANumber() : EitherWay();
  if (!exponent_decided) return EitherWay();

  std::string_view significant = digits;
  while (!significant.empty() && significant.front() == '0') significant.remove_prefix(1);
  long long scale = exponent - fraction_digits;
  if (scale < -36) scale += 36;
  if (scale < -38 || scale > 38) return NotANumber();
  if (significant.empty()) return Number(0);
  if (significant.size() > 39) return NotANumber();  // the digits alone overflow
  const double whole = std::strtod(std::string(significant).c_str(), nullptr);
  if (Near(whole, kLargestReal)) return EitherWay();
  if (whole > kLargestReal) return NotANumber();

  const std::string decimal =
      std::string(significant) + "e" + std::to_string(exponent - fraction_digits);
  const double magnitude = std::strtod(decimal.c_str(), nullptr);
  if (Near(magnitude, kLargestReal) || Near(magnitude, kSmallestReal)) return EitherWay();
  if (magnitude > kLargestReal) return NotANumber();
  if (magnitude < kSmallestReal) return Number(0);
  return Number(negative ? -magnitude : magnitude);
}

std::string Describe(std::string_view what, std::string_view input) {
  return std::string(what) + " for input " + Printable(input);
}

// A Real any operation may hand on: finite, in range, zero without a sign, stable through bytes.
std::string CheckWellFormed(Real value) {
  const double d = value.ToDouble();
  if (!std::isfinite(d) || std::fabs(d) > kLargestReal) return "value out of range";
  if (value.IsZero() && value.IsNegative()) return "negative zero";
  if (!(Real::FromBytes(value.Bytes()) == value)) return "value does not survive its bytes";
  return {};
}

std::string CheckToken(std::string_view token, const RealTextResult& read) {
  std::optional<Real> parsed;
  try {
    parsed = ParseRealToken(token);
  } catch (const RunError& error) {
    return "ParseRealToken let run-time error " + std::to_string(error.Code()) + " escape";
  }
  if (parsed.has_value() != read.ok) return "ParseRealToken and ReadRealText disagree";
  if (parsed && !(*parsed == read.value)) return "ParseRealToken and ReadRealText differ in value";
  if (!read.ok) {
    if (!read.value.IsZero()) return "a text that is not a number gave a non-zero result";
  } else if (std::string broken = CheckWellFormed(read.value); !broken.empty()) {
    return broken;
  }
  if (token.empty()) {
    if (!read.ok || !read.value.IsZero()) return "nothing collected did not give 0 without error";
    return {};
  }

  const Expected expected = Expect(token);
  switch (expected.kind) {
    case Expected::kEitherWay:
      return {};
    case Expected::kNotANumber:
      if (read.ok) return "accepted a text that is not a number, as " + std::to_string(read.value.ToDouble());
      return {};
    case Expected::kNumber: {
      if (!read.ok) return "refused a number (expected " + std::to_string(expected.value) + ")";
      const double got = read.value.ToDouble();
      if (expected.value == 0 ? got != 0
                              : std::fabs(got - expected.value) > std::fabs(expected.value) * kTolerance) {
        return "read " + std::to_string(got) + ", expected about " + std::to_string(expected.value);
      }
      return {};
    }
  }
  return {};
}

}  // namespace

std::string CheckReadRealText(std::string_view bytes) {
  // What ReadReal must skip and collect.
  std::size_t skipped = 0;
  while (skipped < bytes.size() && IsBlankOrControl(bytes[skipped]) && bytes[skipped] != 26) ++skipped;
  std::size_t end = skipped;
  if (end < bytes.size() && bytes[end] != 26) {
    while (end < bytes.size() && !IsBlankOrControl(bytes[end]) && end - skipped < kMaxNumberChars) ++end;
  }
  const std::string_view token = bytes.substr(skipped, end - skipped);

  RealTextResult read;
  try {
    read = ReadRealText(bytes);
  } catch (const RunError& error) {
    return Describe("ReadRealText let run-time error " + std::to_string(error.Code()) + " escape", bytes);
  }
  if (read.consumed != end) {
    return Describe("consumed " + std::to_string(read.consumed) + " characters, expected " +
                        std::to_string(end),
                    bytes);
  }
  if (std::string broken = CheckToken(token, read); !broken.empty()) return Describe(broken, bytes);
  return {};
}

}  // namespace dampplot::fuzz
