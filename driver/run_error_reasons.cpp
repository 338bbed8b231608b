#include "driver/run_error_reasons.h"

namespace dampplot {
namespace {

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

}  // namespace dampplot
