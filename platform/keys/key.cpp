/*
 * Cuts text into one key per UTF-8 character, using the length its lead byte announces.
 */
#include "platform/keys/key.h"

namespace dampplot {

std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

std::vector<Key> CharacterKeys(std::string_view text) {
  std::vector<Key> keys;
  while (!text.empty()) {
    const std::size_t length = Utf8Length(static_cast<std::uint8_t>(text.front()));
    std::size_t taken = 1;
    // Stops early at a cut character: E2 82 41 gives a key of two bytes, then "A".
    while (taken < length && taken < text.size() &&
           IsUtf8Continuation(static_cast<std::uint8_t>(text[taken]))) {
      ++taken;
    }
    keys.push_back(Key::Character(std::string(text.substr(0, taken))));
    text.remove_prefix(taken);
  }
  return keys;
}

}  // namespace dampplot
