// ReadReal on arbitrary bytes, checked against an independent reading of the number syntax: the
// blanks skipped, the token collected, whether it is a number, and its value within the rounding
// that the step-by-step accumulation and scaling allow.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/real.h"
#include "numerics/real_fault.h"
#include "numerics/real_text.h"
#include "tests/fuzz/invariants.h"
#include "tests/fuzz/number_model.h"
#include "tests/fuzz/printable.h"

namespace dampplot::fuzz {
namespace {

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
  } catch (const RealFault&) {
    return "ParseRealToken let a Real fault escape";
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

  const ExpectedNumber expected = ExpectNumber(token);
  switch (expected.kind) {
    case ExpectedNumber::kEitherWay:
      return {};
    case ExpectedNumber::kNotANumber:
      if (read.ok)
        return "accepted a text that is not a number, as " + std::to_string(read.value.ToDouble());
      return {};
    case ExpectedNumber::kNumber: {
      if (!read.ok) return "refused a number (expected " + std::to_string(expected.value) + ")";
      const double got = read.value.ToDouble();
      if (!CloseEnough(got, expected.value)) {
        return "read " + std::to_string(got) + ", expected about " + std::to_string(expected.value);
      }
      return {};
    }
  }
  return {};
}

}  // namespace

std::string CheckReadRealText(std::string_view bytes) {
  // What ReadReal must skip and collect. The end-of-input character (26) ends the skipping
  // and, being of code 32 or less, is never collected.
  std::size_t skipped = 0;
  while (skipped < bytes.size() && IsBlankOrControl(bytes[skipped]) && bytes[skipped] != 26)
    ++skipped;
  std::size_t end = skipped;
  while (end < bytes.size() && !IsBlankOrControl(bytes[end]) && end - skipped < kMaxNumberChars)
    ++end;
  const std::string_view token = bytes.substr(skipped, end - skipped);

  RealTextResult read;
  try {
    read = ReadRealText(bytes);
  } catch (const RealFault&) {
    return Describe("ReadRealText let a Real fault escape", bytes);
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
