/*
 * Splits a control sequence's parameter text into optional numbers, and finds the end of a string
 * sequence one byte at a time. The parser needs the whole text at once; the string tracker keeps
 * its state between calls, so a string may arrive in pieces.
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

StringSequenceEnd::Step StringSequenceEnd::Feed(std::uint8_t byte) {
  constexpr std::uint8_t kBel = 0x07;
  constexpr std::uint8_t kCancel = 0x18;
  constexpr std::uint8_t kSubstitute = 0x1A;
  if (escape_) {
    escape_ = false;
    // A second ESC cuts the string too: it is not taken as a new chance for the terminator.
    return byte == '\\' ? Step::kEnded : Step::kCut;
  }
  if (byte == kEscByte) {
    escape_ = true;
    return Step::kInside;
  }
  if (byte == kCancel || byte == kSubstitute || (bel_ends_ && byte == kBel)) return Step::kEnded;
  return Step::kInside;
}

std::optional<CsiParameters> ParseCsiParameters(std::string_view bytes) {
  CsiParameters parameters;
  if (!bytes.empty() && kPrivateMarkers.find(bytes.front()) != std::string_view::npos) {
    parameters.private_marker = bytes.front();
    bytes.remove_prefix(1);
  }
  while (true) {
    const std::size_t semicolon = bytes.find(';');
    // Without a semicolon substr takes all that is left, so "1;" gives 1 and then an empty field.
    const std::string_view field = bytes.substr(0, semicolon);
    if (field.empty()) {
      parameters.fields.emplace_back();
    } else {
      int value = 0;
      const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
      // from_chars stops at the first byte it cannot use: "4:3" reads 4 and fails the end check,
      // while a number too large for int sets the error.
      if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
      parameters.fields.emplace_back(value);
    }
    if (semicolon == std::string_view::npos) return parameters;
    bytes.remove_prefix(semicolon + 1);
  }
}

}  // namespace dampplot
