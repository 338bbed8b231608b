// The number syntax of the dialogue: collect one blank-delimited token, then read it as a whole.
#include "numerics/real_text.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/run_stop.h"
#include "numerics/real_decimal_scale.h"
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

// Throws RunError(205) when the digits or the scaling overflow.
std::optional<Real> ParseOrOverflow(std::string_view token) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  const Real ten = Real::FromInt(10);
  Real digits;
  bool has_mantissa = false;
  for (; pos < token.size() && IsDigit(token[pos]); ++pos) {
    digits = digits * ten + Real::FromInt(token[pos] - '0');
    has_mantissa = true;
  }
  std::int64_t digits_after_point = 0;
  if (pos < token.size() && token[pos] == '.') {
    has_mantissa = true;
    for (++pos; pos < token.size() && IsDigit(token[pos]); ++pos) {
      digits = digits * ten + Real::FromInt(token[pos] - '0');
      ++digits_after_point;
    }
  }
  if (!has_mantissa) return std::nullopt;
  std::int64_t exponent = 0;
  if (pos < token.size() && (token[pos] == 'E' || token[pos] == 'e')) {
    ++pos;
    const auto parsed = ParseExponent(token, pos);
    if (!parsed || *parsed < -kMaxExponent || *parsed > kMaxExponent) return std::nullopt;
    exponent = *parsed;
  }
  if (pos != token.size()) return std::nullopt;

  std::int64_t scale = exponent - digits_after_point;
  if (scale < kSmallScale) {
    digits = digits / PowerOfTen(-kSmallScale);
    scale -= kSmallScale;
  }
  if (scale < -kMaxDecimalScale || scale > kMaxDecimalScale) return std::nullopt;
  const Real value = ScaleByPowerOfTen(digits, static_cast<int>(scale));
  return negative ? -value : value;
}

}  // namespace

std::optional<Real> ParseRealToken(std::string_view token) {
  if (token.empty()) return Real();
  try {
    return ParseOrOverflow(token);
  } catch (const RunError&) {  // an overflow makes the text not a number
    return std::nullopt;
  }
}

RealTextResult ReadRealText(std::string_view text) {
  // The end of the text reads as the end of input.
  struct TextSource {
    std::string_view text;
    std::size_t pos = 0;
    int Peek() const {
      return pos < text.size() ? static_cast<unsigned char>(text[pos]) : kEndOfInputChar;
    }
    void Next() { ++pos; }
  } source{text};
  const auto value = ParseRealToken(CollectNumberToken(source));
  return {value.value_or(Real()), value.has_value(), source.pos};
}

}  // namespace dampplot
