// The short text of a Real, for titles and messages: the label's digits without the padding.
#include "numerics/real_text.h"

namespace dampplot {
namespace {

constexpr int kDigits = 11;              // d.dddddddddd of the 17-character form
constexpr int kLargestPositional = 10;   // exponent: 11 digits before the point
constexpr int kSmallestPositional = -5;  // exponent: 4 zeros after the point

}  // namespace

std::string ShortRealText(Real value) {
  const std::string full = FormatReal(value);  // s d.dddddddddd E s dd
  std::string digits = full.substr(1, 1) + full.substr(3, kDigits - 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") return "0";
  const int exponent = (full[14] == '-' ? -1 : 1) * ((full[15] - '0') * 10 + (full[16] - '0'));
  std::string text = value < Real::FromInt(0) ? "-" : "";
  if (exponent > kLargestPositional || exponent < kSmallestPositional) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + full.substr(13);
  }
  if (exponent < 0)
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto whole = static_cast<std::size_t>(exponent + 1);
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace dampplot
