// A key pressed in a window, the desktop's or the page's, and what it means to the console: the
// rules of the PC keyboard, the same for every window. Each window only names its keys (an SDL
// key code, a browser's key name) as a WindowKey.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys/key.h"
#include "platform/keys/scan_codes.h"

namespace dampplot {

struct WindowKey {
  enum class Name : std::uint8_t {
    kOther,      // a modifier, a dead key, a key the PC keyboard has no code for
    kCharacter,  // a key that types `character`
    kEnter,
    kBackspace,
    kTab,
    kEscape,
    kPause,     // with Ctrl, Break
    kExtended,  // a key without a character: `extended`
  };
  Name name = Name::kOther;
  std::string character;  // its UTF-8 bytes, as the keyboard layout makes them
  ExtendedKey extended = ExtendedKey::kF1;
  KeyModifiers modifiers;
};

struct WindowKeyMeaning {
  enum class Kind : std::uint8_t {
    kNothing,  // no key for the console
    kKey,      // `key`
    // `key` is the character the key types; a window that has a text input of its own takes
    // it from there, in the layout's characters, instead.
    kTyped,
    kBreak,  // Ctrl+Break
  };
  Kind kind = Kind::kNothing;
  Key key;
};

WindowKeyMeaning MeaningOf(const WindowKey& key);

}  // namespace dampplot
