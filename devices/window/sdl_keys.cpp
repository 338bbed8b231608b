#include "devices/window/sdl_keys.h"

#include <string>

namespace dampplot {
namespace {

// The editing and cursor keys, and the keypad's keys that are the same with Num Lock off.
struct ExtendedSdlKey {
  SDL_Keycode key;  // SDLK_UNKNOWN: only on the keypad
  SDL_Keycode keypad;
  ExtendedKey extended;
};
constexpr ExtendedSdlKey kExtendedKeys[] = {
    {SDLK_HOME, SDLK_KP_7, ExtendedKey::kHome},
    {SDLK_UP, SDLK_KP_8, ExtendedKey::kUp},
    {SDLK_PAGEUP, SDLK_KP_9, ExtendedKey::kPageUp},
    {SDLK_LEFT, SDLK_KP_4, ExtendedKey::kLeft},
    {SDLK_RIGHT, SDLK_KP_6, ExtendedKey::kRight},
    {SDLK_END, SDLK_KP_1, ExtendedKey::kEnd},
    {SDLK_DOWN, SDLK_KP_2, ExtendedKey::kDown},
    {SDLK_PAGEDOWN, SDLK_KP_3, ExtendedKey::kPageDown},
    {SDLK_INSERT, SDLK_KP_0, ExtendedKey::kInsert},
    {SDLK_DELETE, SDLK_KP_PERIOD, ExtendedKey::kDelete},
    {SDLK_UNKNOWN, SDLK_KP_5, ExtendedKey::kCenter},
};

struct NamedSdlKey {
  SDL_Keycode key;
  WindowKey::Name name;
};
constexpr NamedSdlKey kNamedKeys[] = {
    {SDLK_RETURN, WindowKey::Name::kEnter},        {SDLK_KP_ENTER, WindowKey::Name::kEnter},
    {SDLK_BACKSPACE, WindowKey::Name::kBackspace}, {SDLK_TAB, WindowKey::Name::kTab},
    {SDLK_ESCAPE, WindowKey::Name::kEscape},       {SDLK_PAUSE, WindowKey::Name::kPause},
};

// An SDL key code with the modifiers held, named as the console's rules name keys.
WindowKey NameSdlKey(SDL_Keycode key, std::uint16_t modifiers) {
  WindowKey named;
  named.modifiers = {(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_ALT) != 0,
                     (modifiers & KMOD_CTRL) != 0};
  const bool num_lock = (modifiers & KMOD_NUM) != 0;
  for (const NamedSdlKey& row : kNamedKeys) {
    if (key == row.key) {
      named.name = row.name;
      return named;
    }
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    named.name = WindowKey::Name::kExtended;
    named.extended = FunctionKey(1 + static_cast<int>(key - SDLK_F1));
    return named;
  }
  for (const ExtendedSdlKey& row : kExtendedKeys) {
    const bool main_key = row.key != SDLK_UNKNOWN && key == row.key;
    const bool keypad_key = key == row.keypad && !num_lock;
    if (main_key || keypad_key) {
      named.name = WindowKey::Name::kExtended;
      named.extended = row.extended;
      return named;
    }
  }
  // A printable key's code is the character it types without Shift, as the layout has it.
  if (key >= ' ' && key <= '~') {
    named.name = WindowKey::Name::kCharacter;
    named.character = std::string(1, static_cast<char>(key));
  }
  return named;
}

}  // namespace

WindowKeyMeaning TranslateKeyDown(SDL_Keycode key, std::uint16_t modifiers) {
  WindowKeyMeaning meaning = MeaningOf(NameSdlKey(key, modifiers));
  if (meaning.kind == WindowKeyMeaning::Kind::kTyped) return {};  // the text input gives it
  return meaning;
}

}  // namespace dampplot
