// The two text forms of a Real: the number syntax typed in the dialogue, and the 17-character
// scientific form of the plot's value labels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_stop.h"  // kInvalidNumericFormat, the I/O error of a text not a number
#include "numerics/real.h"
#include "numerics/real_token.h"  // kMaxNumberChars, the longest number read

namespace dampplot {

// The collected characters of one number (no blanks, at most 64) as a Real, or nothing when they
// are not a number. An empty token is 0.
std::optional<Real> ParseRealToken(std::string_view token);

struct RealTextResult {
  Real value;                // 0 when !ok
  bool ok = false;           // false: the text is not a number (I/O error 106)
  std::size_t consumed = 0;  // characters of text used: leading blanks and the collected token
};

// ReadReal on a plain string: skips characters of code 32 or less, collects the number and parses
// it. Stops at the end of the text as at the end of input.
RealTextResult ReadRealText(std::string_view text);

// Always exactly 17 characters: sign or blank, d.dddddddddd, E, sign, two exponent digits.
std::string FormatReal(Real value);

}  // namespace dampplot
