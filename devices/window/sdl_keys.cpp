#include "devices/window/sdl_keys.h"

namespace dampplot {
namespace {

WindowKey Character(std::uint8_t code) {
  return {WindowKey::Kind::kCodes, {code, 0}, 1};
}
WindowKey Extended(std::uint8_t scan) {
  return {WindowKey::Kind::kCodes, {0, scan}, 2};
}

// Scan codes of a key without a character, plain and with Ctrl (Shift changes nothing).
struct NavigationKey {
  SDL_Keycode key;     // SDLK_UNKNOWN: only on the keypad
  SDL_Keycode keypad;  // the same key on the keypad with Num Lock off
  std::uint8_t plain;
  std::uint8_t ctrl;
};
constexpr NavigationKey kNavigationKeys[] = {
    {SDLK_HOME, SDLK_KP_7, 71, 119},    {SDLK_UP, SDLK_KP_8, 72, 141},
    {SDLK_PAGEUP, SDLK_KP_9, 73, 132},  {SDLK_LEFT, SDLK_KP_4, 75, 115},
    {SDLK_RIGHT, SDLK_KP_6, 77, 116},   {SDLK_END, SDLK_KP_1, 79, 117},
    {SDLK_DOWN, SDLK_KP_2, 80, 145},    {SDLK_PAGEDOWN, SDLK_KP_3, 81, 118},
    {SDLK_INSERT, SDLK_KP_0, 82, 146},  {SDLK_DELETE, SDLK_KP_PERIOD, 83, 147},
    {SDLK_UNKNOWN, SDLK_KP_5, 76, 143},
};

// F1..F10 have consecutive codes in four groups; F11 and F12 come later, in pairs.
WindowKey FunctionKey(int index, std::uint16_t modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  if (index < 10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return Extended(static_cast<std::uint8_t>(base + index));
  }
  const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
  return Extended(static_cast<std::uint8_t>(base + index - 10));
}

}  // namespace

WindowKey TranslateKeyDown(SDL_Keycode key, std::uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool num_lock = (modifiers & KMOD_NUM) != 0;

  if (key == SDLK_PAUSE) {
    return ctrl ? WindowKey{WindowKey::Kind::kBreak, {}, 0} : WindowKey{};
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) return FunctionKey(key - SDLK_F1, modifiers);

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Character(ctrl ? 10 : 13);
    case SDLK_BACKSPACE:
      return Character(ctrl ? 127 : 8);
    case SDLK_TAB:
      return shift ? Extended(15) : Character(9);
    case SDLK_ESCAPE:
      return Character(27);
    default:
      break;
  }

  for (const NavigationKey& nav : kNavigationKeys) {
    const bool main_key = nav.key != SDLK_UNKNOWN && key == nav.key;
    if (main_key || (key == nav.keypad && !num_lock)) {
      return Extended(ctrl ? nav.ctrl : nav.plain);
    }
  }

  // Ctrl with a letter or one of [ \ ] gives the control character; the layout decides which
  // key is which letter.
  if (ctrl && !alt) {
    if (key >= SDLK_a && key <= SDLK_z)
      return Character(static_cast<std::uint8_t>(key - SDLK_a + 1));
    if (key == SDLK_LEFTBRACKET) return Character(27);
    if (key == SDLK_BACKSLASH) return Character(28);
    if (key == SDLK_RIGHTBRACKET) return Character(29);
  }
  return {};
}

}  // namespace dampplot
