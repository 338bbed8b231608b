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

// The mantissa's digits read as one whole number, the point ignored, each product and sum
// rounded; nothing when they pass the largest Real.
std::optional<Real> DigitsValue(std::string_view mantissa) {
  const Real ten = Real::FromInt(10);
  Real digits;
  try {
    for (const char c : mantissa) {
      if (IsDigit(c)) digits = digits * ten + Real::FromInt(c - '0');
    }
  } catch (const RunError&) {
    return std::nullopt;
  }
  return digits;
}

// A text is not a number where the syntax stops before its end; a comma there is the decimal
// mark of another language.
RealTextFault Leftover(std::string_view token, std::size_t pos) {
  return token[pos] == ',' ? RealTextFault::kDecimalComma : RealTextFault::kNotANumber;
}

// The text as a message can show it: a byte that is not part of a printable character (a
// control character, or one of a broken or C1 UTF-8 sequence) becomes '?', so that what was
// typed cannot drive the terminal the message lands on.
std::string Shown(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead >= 0x20 && lead < 0x7F) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xF4) {
      length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
          length = 0;
          break;
        }
      }
      // U+0080..U+009F are the C1 controls.
      if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        length = 0;
      }
    }
    if (length == 0) {
      shown += '?';
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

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
  } catch (const RunError&) {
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

std::string NotANumberReason(std::string_view text, RealTextFault fault) {
  const std::string quoted = "'" + Shown(text) + "'";
  switch (fault) {
    case RealTextFault::kNone:
      break;
    case RealTextFault::kNotANumber:
      return quoted + " is not a number (numbers are written as 2, -0.5 or 1.5E-3)";
    case RealTextFault::kDecimalComma:
      return quoted + " is not a number: the decimal mark is a point";
    case RealTextFault::kExponentOutOfRange:
      return quoted + " is out of range: the exponent after E lies from -63 to 63";
    case RealTextFault::kTooLarge:
      return quoted + " is out of range: numbers go up to about 1.7E+38";
    case RealTextFault::kTooManyDigits:
      return quoted + " is out of range: its digits, without the point, pass about 1.7E+38";
    case RealTextFault::kTooManyDecimals:
      return quoted + " is out of range: too many digits after the point for its exponent";
  }
  return quoted + " is a number";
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
  const TokenValue read = ReadRealToken(CollectNumberToken(source));
  return {read.value, read.fault == RealTextFault::kNone, source.pos, read.fault};
}

}  // namespace dampplot
