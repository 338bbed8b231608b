// The number syntax, step by step: sign, mantissa, exponent in decimal or "$" hex, nothing left
// over; then the scale and the range the digits and the value must fit.
#include "tests/fuzz/number_model.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace dampplot::fuzz {

// Works out what one token must read as, using plain string steps and strtod. ExpectNumber settles
// the syntax first, then the exponent and scale limits, then the magnitude against these two
// constants; the first step that fails gives the answer. Near and CloseEnough share one relative
// tolerance, so a value too close to a limit is left open.
const double kLargestReal = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
const double kSmallestReal = std::ldexp(1.0, -128);

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

ExpectedNumber Number(double value) {
  return {ExpectedNumber::kNumber, value};
}
ExpectedNumber NotANumber() {
  return {ExpectedNumber::kNotANumber, 0};
}
ExpectedNumber EitherWay() {
  return {ExpectedNumber::kEitherWay, 0};
}

// The margin scales with the limit, which must be positive; a fixed one could not serve both 2^127
// and 2^-128.
bool Near(double x, double limit) {
  return std::fabs(x - limit) <= limit * kReadTolerance;
}

}  // namespace

ExpectedNumber ExpectNumber(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string digits;
  int fraction_digits = 0;
  bool mantissa = false;
  while (i < t.size() && IsDigit(t[i])) digits += t[i++], mantissa = true;
  // The point alone counts as a mantissa, so "." reads as 0 and "5." as 5.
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
      const auto bits =
          static_cast<std::uint32_t>(std::strtoul(std::string(body).c_str(), nullptr, 16));
      // The 32 bits are read as signed: $FFFFFFFF is -1, and $FFFFFFC1 is -63, the lowest exponent
      // accepted.
      exponent = static_cast<std::int32_t>(bits);
    } else {
      if (body.size() > 3)
        exponent = 1000;  // far outside the range either way
      else
        exponent = std::strtol(std::string(body).c_str(), nullptr, 10);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != t.size()) return NotANumber();  // text left over
  if (exponent < -63 || exponent > 63) return exponent_decided ? NotANumber() : EitherWay();
  if (!exponent_decided) return EitherWay();

  std::string_view significant = digits;
  while (!significant.empty() && significant.front() == '0') significant.remove_prefix(1);
  long long scale = exponent - fraction_digits;
  // One shift by 36 widens the lower end: a scale of -74 becomes -38 and passes, -75 becomes -39
  // and fails.
  if (scale < -36) scale += 36;
  if (scale < -38 || scale > 38) return NotANumber();
  // Zero is answered only after the scale check, so "0e5" is 0 but "0e50" is not a number.
  if (significant.empty()) return Number(0);
  if (significant.size() > 39) return NotANumber();  // the digits alone overflow
  const double whole = std::strtod(std::string(significant).c_str(), nullptr);
  if (Near(whole, kLargestReal)) return EitherWay();
  // The digits are judged as a whole number, before point and exponent: 39 nines with e-20 are
  // refused although the value would fit.
  if (whole > kLargestReal) return NotANumber();

  const std::string decimal =
      std::string(significant) + "e" + std::to_string(exponent - fraction_digits);
  const double magnitude = std::strtod(decimal.c_str(), nullptr);
  if (Near(magnitude, kLargestReal) || Near(magnitude, kSmallestReal)) return EitherWay();
  if (magnitude > kLargestReal) return NotANumber();
  // Too small is not an error: the value becomes 0, and a minus sign is dropped with it.
  if (magnitude < kSmallestReal) return Number(0);
  return Number(negative ? -magnitude : magnitude);
}

bool CloseEnough(double got, double expected) {
  if (expected == 0) return got == 0;
  return std::fabs(got - expected) <= std::fabs(expected) * kReadTolerance;
}

}  // namespace dampplot::fuzz
