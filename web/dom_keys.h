// What a key pressed on the page's canvas means to the console: the codes ReadKey returns, or
// the break. The rules are the window's: a character gives its bytes, a key without one gives 0
// and its PC scan code, Ctrl with a letter its control character, Ctrl+Pause the break.
#pragma once

#include <string>
#include <string_view>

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

struct DomKeyCodes {
  enum class Kind {
    kIgnored,  // a modifier, a repeat, a key the keyboard gives no code for
    kCodes,    // `codes` go to the key queue in order
    kBreak,    // Ctrl+Break
  };
  Kind kind = Kind::kIgnored;
  std::string codes;
};

DomKeyCodes TranslateDomKey(const DomKeyEvent& event);

}  // namespace dampplot
