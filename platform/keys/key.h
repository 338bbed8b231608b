// One key as the console's key queue holds it: a character, or a key without one (function and
// cursor keys) with the scan code the PC keyboard gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dampplot {

struct Key {
  std::string text;            // the character's bytes (one byte for a control key)
  std::uint8_t scan_code = 0;  // for a key without a character (text empty)

  static Key Character(std::string text) { return {std::move(text)}; }
  static Key Extended(std::uint8_t scan_code) { return {{}, scan_code}; }
  bool HasCharacter() const { return !text.empty(); }
};

// Bytes a UTF-8 character has when it starts with `lead`; 1 for a byte that starts none.
std::size_t Utf8Length(std::uint8_t lead);
inline bool IsUtf8Continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The characters of a text, a key each: a UTF-8 lead byte with the continuation bytes that
// follow it, and any other byte alone.
std::vector<Key> CharacterKeys(std::string_view text);

}  // namespace dampplot
