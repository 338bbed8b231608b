/*
 * Splits the parameter bytes of a control sequence into optional numbers, which the CsiParameters
 * methods then read either one by one with a fallback or all together.
 */
#include "platform/keys/csi.h"

#include <charconv>
#include <string_view>

namespace dampplot {
namespace {

constexpr std::string_view kPrivateMarkers = "<=>?";

}  // namespace

int CsiParameters::NumberOr(std::size_t index, int fallback) const {
  if (index >= fields.size() || !fields[index]) return fallback;
  return *fields[index];
}

std::optional<std::vector<int>> CsiParameters::AllNumbers() const {
  std::vector<int> numbers;
  numbers.reserve(fields.size());
  for (const std::optional<int>& field : fields) {
    if (!field) return std::nullopt;
    numbers.push_back(*field);
  }
  return numbers;
}

std::optional<CsiParameters> ParseCsiParameters(std::string_view bytes) {
  CsiParameters parameters;
  if (!bytes.empty() && kPrivateMarkers.find(bytes.front()) != std::string_view::npos) {
    parameters.private_marker = bytes.front();
    bytes.remove_prefix(1);
  }
  // The exit test comes after the field is stored, so n semicolons give n + 1 fields: "1;" yields
  // 1 and an empty field, and "" yields one empty field.
  while (true) {
    const std::size_t semicolon = bytes.find(';');
    const std::string_view field = bytes.substr(0, semicolon);
    if (field.empty()) {
      parameters.fields.emplace_back();
    } else {
      int value = 0;
      const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
      // Rejects a number too large for int, and one with other bytes after it, such as "4:3".
      if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
      parameters.fields.emplace_back(value);
    }
    if (semicolon == std::string_view::npos) return parameters;
    bytes.remove_prefix(semicolon + 1);
  }
}

}  // namespace dampplot
