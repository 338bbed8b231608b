// The number syntax of the dialogue: collect one blank-delimited token, then read it as a whole.
#include "numerics/real_text.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "numerics/real_decimal_scale.h"
#include "numerics/real_fault.h"
#include "numerics/real_token.h"

namespace dampplot {
namespace {

constexpr int kMaxExponent = 63;
// Below this scale the digits are first divided by 10^36, so that scales down to -74 stay
// reachable.
constexpr int kSmallScale = -36;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the exponent after "E" from token[pos]; its value with its sign, saturated well outside
// the accepted range. Nothing on a missing digit or a hex value wider than 32 bits.
std::optional<std::int64_t> ParseExponent(std::string_view token, std::size_t& pos) {
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  std::int64_t value = 0;
  if (pos < token.size() && token[pos] == '$') {
    ++pos;
    const std::size_t first = pos;
    std::uint64_t bits = 0;
    for (; pos < token.size() && HexDigitValue(token[pos]) >= 0; ++pos) {
      bits = (bits << 4) | static_cast<std::uint64_t>(HexDigitValue(token[pos]));
      if (bits > UINT32_MAX) return std::nullopt;
    }
    if (pos == first) return std::nullopt;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));  // two's complement
  } else {
    const std::size_t first = pos;
    constexpr std::int64_t kSaturated = 1000;
    for (; pos < token.size() && IsDigit(token[pos]); ++pos) {
      value = std::min(value * 10 + (token[pos] - '0'), kSaturated);
    }
    if (pos == first) return std::nullopt;
  }
  return negative ? -value : value;
}

// The mantissa's digits read as one whole number, the point ignored, each product and sum
// rounded; nothing when they pass the largest Real.
std::optional<Real> DigitsValue(std::string_view mantissa) {
  const Real ten = Real::FromInt(10);
  Real digits;
  try {
    for (const char c : mantissa) {
      if (IsDigit(c)) digits = digits * ten + Real::FromInt(c - '0');
    }
  } catch (const RealFault&) {
    return std::nullopt;
  }
  return digits;
}

// A text is not a number where the syntax stops before its end; a comma there is the decimal
// mark of another language.
RealTextFault Leftover(std::string_view token, std::size_t pos) {
  return token[pos] == ',' ? RealTextFault::kDecimalComma : RealTextFault::kNotANumber;
}

// A plain text as input to read a number from. The end-of-input character, code 26, ends a
// number's read; the end of the text reads as one.
struct TextSource {
  static constexpr int kEndOfInput = 26;
  std::string_view text;
  std::size_t pos = 0;
  int Peek() const {
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : kEndOfInput;
  }
  void Next() { ++pos; }
};

}  // namespace

TokenValue ReadRealToken(std::string_view token) {
  if (token.empty()) return {Real(), RealTextFault::kNone};
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  const std::size_t mantissa_start = pos;
  bool has_mantissa = false;
  for (; pos < token.size() && IsDigit(token[pos]); ++pos) has_mantissa = true;
  std::int64_t digits_after_point = 0;
  if (pos < token.size() && token[pos] == '.') {
    has_mantissa = true;
    for (++pos; pos < token.size() && IsDigit(token[pos]); ++pos) ++digits_after_point;
  }
  const std::string_view mantissa = token.substr(mantissa_start, pos - mantissa_start);
  if (!has_mantissa) {
    return {Real(), pos < token.size() ? Leftover(token, pos) : RealTextFault::kNotANumber};
  }
  std::int64_t exponent = 0;
  if (pos < token.size() && (token[pos] == 'E' || token[pos] == 'e')) {
    ++pos;
    const auto parsed = ParseExponent(token, pos);
    if (!parsed) return {Real(), RealTextFault::kNotANumber};
    if (*parsed < -kMaxExponent || *parsed > kMaxExponent) {
      return {Real(), RealTextFault::kExponentOutOfRange};
    }
    exponent = *parsed;
  }
  if (pos != token.size()) return {Real(), Leftover(token, pos)};
  std::optional<Real> digits = DigitsValue(mantissa);
  if (!digits) return {Real(), RealTextFault::kTooManyDigits};

  std::int64_t scale = exponent - digits_after_point;
  if (scale < kSmallScale) {
    *digits = *digits / PowerOfTen(-kSmallScale);
    scale -= kSmallScale;
  }
  if (scale > kMaxDecimalScale) return {Real(), RealTextFault::kTooLarge};
  if (scale < -kMaxDecimalScale) return {Real(), RealTextFault::kTooManyDecimals};
  try {
    const Real value = ScaleByPowerOfTen(*digits, static_cast<int>(scale));
    return {negative ? -value : value, RealTextFault::kNone};
  } catch (const RealFault&) {
    return {Real(), RealTextFault::kTooLarge};
  }
}

std::optional<Real> ParseRealToken(std::string_view token) {
  const TokenValue read = ReadRealToken(token);
  if (read.fault != RealTextFault::kNone) return std::nullopt;
  return read.value;
}

bool IsOutOfRange(RealTextFault fault) {
  return fault == RealTextFault::kExponentOutOfRange || fault == RealTextFault::kTooLarge ||
         fault == RealTextFault::kTooManyDigits || fault == RealTextFault::kTooManyDecimals;
}

RealTextResult ReadRealText(std::string_view text) {
  TextSource source{text};
  const TokenValue read = ReadRealToken(CollectNumberToken(source));
  return {read.value, read.fault == RealTextFault::kNone, source.pos, read.fault};
}

}  // namespace dampplot
