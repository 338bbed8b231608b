// The window's keys by their SDL names, and what a key pressed in the window means to the
// console. Printable characters are not decided here: they come from the window's text input,
// which knows the keyboard layout.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/keys/window_key.h"

namespace dampplot {

// What the key press means; the character a printable key types comes as text, not from here.
WindowKeyMeaning TranslateKeyDown(SDL_Keycode key, std::uint16_t modifiers);

}  // namespace dampplot
