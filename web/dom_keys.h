// The page canvas's keys by their browser names, and what a key pressed on the canvas means to
// the console: the window's rules (platform/keys/window_key.h).
#pragma once

#include <string_view>

#include "platform/keys/window_key.h"

namespace dampplot {

// A browser keydown event, as far as the codes depend on it.
struct DomKeyEvent {
  std::string_view key;   // KeyboardEvent.key: "a", "Enter", "F1", "ArrowUp", ...
  std::string_view code;  // KeyboardEvent.code: the physical key, "Pause", "Numpad5", ...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool repeat = false;  // held down: the window takes a key once per press
};

WindowKeyMeaning TranslateDomKey(const DomKeyEvent& event);

}  // namespace dampplot
