// The two text forms of a Real: the number syntax typed in the dialogue, and the 17-character
// scientific form of the plot's value labels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/real.h"
#include "numerics/real_token.h"  // kMaxNumberChars, the longest number read

namespace dampplot {

// Why a text is not a number: its syntax, or a number out of the Real's range.
enum class RealTextFault {
  kNone,
  kNotANumber,          // "1.5x", "+", "5e": the syntax stops before the text ends
  kDecimalComma,        // "1,5": stops at a comma, the decimal mark of other languages
  kExponentOutOfRange,  // "1e64": the exponent lies beyond -63 to 63
  kTooLarge,            // "1e39": the number passes the largest Real
  kTooManyDigits,       // "1." and 39 zeros: the digits without the point pass the largest Real
  kTooManyDecimals,     // digits after the point that the exponent cannot scale down to
};

// The out-of-range faults: the text is a number, but not one a Real can hold.
bool IsOutOfRange(RealTextFault fault);

struct TokenValue {
  Real value;  // 0 unless fault is kNone
  RealTextFault fault = RealTextFault::kNone;
};

// The collected characters of one number (no blanks, at most 64) as a Real. An empty token is 0.
TokenValue ReadRealToken(std::string_view token);
// The same, as nothing when they are not a number.
std::optional<Real> ParseRealToken(std::string_view token);

struct RealTextResult {
  Real value;                // 0 when !ok
  bool ok = false;           // false: the text is not a number (I/O error 106)
  std::size_t consumed = 0;  // characters of text used: leading blanks and the collected token
  RealTextFault fault = RealTextFault::kNone;  // why it is not
};

// ReadReal on a plain string: skips characters of code 32 or less, collects the number and parses
// it. Stops at the end of the text as at the end of input.
RealTextResult ReadRealText(std::string_view text);

// Always exactly 17 characters: sign or blank, d.dddddddddd, E, sign, two exponent digits.
std::string FormatReal(Real value);

// The value label's digits (FormatReal) without its trailing zeros: "0.5", "-3", "10",
// "1.2345678901E+15". Positional while it needs at most 11 digits before the point and 4 zeros
// after it, scientific beyond.
std::string ShortRealText(Real value);

}  // namespace dampplot
