// Keys pressed in the window, as the codes ReadKey returns.
#include "devices/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace dampplot {
namespace {

struct KeyCase {
  SDL_Keycode key;
  std::uint16_t modifiers;
  std::vector<int> codes;  // empty: no code of its own
};

// The codes ReadKey gives for the key: a character's bytes, or 0 and the scan code.
std::vector<int> CodesOf(const WindowKeyMeaning& meaning) {
  const Key& key = meaning.key;
  if (key.HasCharacter()) return {key.text.begin(), key.text.end()};
  if (key.scan_code != 0) return {0, key.scan_code};
  return {};
}

TEST(SdlKeys, KeysGiveCharacterCodesOrZeroAndAScanCode) {
  const KeyCase cases[] = {
      {SDLK_RETURN, KMOD_NONE, {13}},
      {SDLK_KP_ENTER, KMOD_NUM, {13}},
      {SDLK_RETURN, KMOD_LCTRL, {10}},
      {SDLK_BACKSPACE, KMOD_NONE, {8}},
      {SDLK_TAB, KMOD_NONE, {9}},
      {SDLK_TAB, KMOD_LSHIFT, {0, 15}},
      {SDLK_ESCAPE, KMOD_NONE, {27}},
      {SDLK_a, KMOD_LCTRL, {1}},
      {SDLK_c, KMOD_RCTRL, {3}},  // Ctrl+C is an ordinary key in the window
      {SDLK_s, KMOD_LCTRL | KMOD_LSHIFT, {19}},
      {SDLK_z, KMOD_LCTRL, {26}},
      {SDLK_LEFTBRACKET, KMOD_LCTRL, {27}},
      {SDLK_F1, KMOD_NONE, {0, 59}},
      {SDLK_F10, KMOD_NONE, {0, 68}},
      {SDLK_F1, KMOD_LSHIFT, {0, 84}},
      {SDLK_F1, KMOD_LCTRL, {0, 94}},
      {SDLK_F1, KMOD_LALT, {0, 104}},
      {SDLK_F11, KMOD_NONE, {0, 133}},
      {SDLK_F12, KMOD_NONE, {0, 134}},
      {SDLK_F12, KMOD_LCTRL, {0, 138}},
      {SDLK_LEFT, KMOD_NONE, {0, 75}},
      {SDLK_RIGHT, KMOD_NONE, {0, 77}},
      {SDLK_UP, KMOD_NONE, {0, 72}},
      {SDLK_DOWN, KMOD_LSHIFT, {0, 80}},
      {SDLK_HOME, KMOD_NONE, {0, 71}},
      {SDLK_END, KMOD_NONE, {0, 79}},
      {SDLK_PAGEUP, KMOD_NONE, {0, 73}},
      {SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
      {SDLK_INSERT, KMOD_NONE, {0, 82}},
      {SDLK_DELETE, KMOD_NONE, {0, 83}},
      {SDLK_LEFT, KMOD_LCTRL, {0, 115}},
      {SDLK_HOME, KMOD_RCTRL, {0, 119}},
      {SDLK_KP_4, KMOD_NONE, {0, 75}},  // the keypad without Num Lock moves
      {SDLK_KP_5, KMOD_NONE, {0, 76}},
      {SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
      {SDLK_KP_4, KMOD_NUM, {}},  // with it, the digit comes as text
      {SDLK_a, KMOD_NONE, {}},    // printable: the text input gives it
      {SDLK_a, KMOD_LSHIFT, {}},
      {SDLK_SPACE, KMOD_NONE, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},
      {SDLK_PAUSE, KMOD_NONE, {}},
      {SDLK_UNKNOWN, KMOD_NONE, {}},
  };
  for (const KeyCase& c : cases) {
    const WindowKeyMeaning key = TranslateKeyDown(c.key, c.modifiers);
    EXPECT_EQ(CodesOf(key), c.codes) << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
    EXPECT_EQ(key.kind,
              c.codes.empty() ? WindowKeyMeaning::Kind::kNothing : WindowKeyMeaning::Kind::kKey);
  }
}

TEST(SdlKeys, CtrlPauseIsTheBreak) {
  const int with_ctrl[] = {KMOD_LCTRL, KMOD_RCTRL, KMOD_LCTRL | KMOD_LSHIFT};
  for (const int ctrl : with_ctrl) {
    const WindowKeyMeaning key = TranslateKeyDown(SDLK_PAUSE, static_cast<std::uint16_t>(ctrl));
    EXPECT_EQ(key.kind, WindowKeyMeaning::Kind::kBreak);
    EXPECT_EQ(CodesOf(key), std::vector<int>{});
  }
}

}  // namespace
}  // namespace dampplot
