// What a key pressed in the window means to the console: the codes ReadKey returns, or the
// break. Printable characters are not decided here: they come from the window's text input,
// which knows the keyboard layout.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

namespace dampplot {

struct WindowKey {
  enum class Kind {
    kIgnored,  // no code of its own (a printable character, a modifier, an unknown key)
    kCodes,    // one character code, or 0 and a scan code
    kBreak,    // Ctrl+Break
  };
  Kind kind = Kind::kIgnored;
  std::array<std::uint8_t, 2> codes{};
  int count = 0;
};

WindowKey TranslateKeyDown(SDL_Keycode key, std::uint16_t modifiers);

}  // namespace dampplot
