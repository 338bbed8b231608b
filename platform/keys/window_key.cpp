#include "platform/keys/window_key.h"

#include <utility>

namespace dampplot {
namespace {

using Kind = WindowKeyMeaning::Kind;

WindowKeyMeaning KeyMeaning(Key key) {
  return {Kind::kKey, std::move(key)};
}
WindowKeyMeaning Control(char code) {
  return KeyMeaning(Key::Character(std::string(1, code)));
}

// A function key takes Alt before Ctrl before Shift; the other keys without a character know
// only Ctrl.
std::uint8_t WindowScanCode(ExtendedKey key, KeyModifiers modifiers) {
  if (IsFunctionKey(key)) {
    return ScanCodeOf(key, {modifiers.shift, modifiers.alt, modifiers.ctrl && !modifiers.alt});
  }
  return ScanCodeOf(key, {false, false, modifiers.ctrl});
}

// Ctrl with a letter or one of [ \ ] gives the control character (the code of the capital less
// 64); the layout decides which key is which letter. Ctrl with Alt is AltGr, which types the
// character itself.
WindowKeyMeaning CharacterMeaning(const std::string& character, KeyModifiers modifiers) {
  if (!modifiers.ctrl || modifiers.alt) return {Kind::kTyped, Key::Character(character)};
  const char c = character.size() == 1 ? character[0] : '\0';
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter || c == '[' || c == '\\' || c == ']') return Control(static_cast<char>(c & 0x1F));
  return {};
}

}  // namespace

WindowKeyMeaning MeaningOf(const WindowKey& key) {
  const KeyModifiers& modifiers = key.modifiers;
  switch (key.name) {
    case WindowKey::Name::kOther:
      return {};
    case WindowKey::Name::kCharacter:
      return CharacterMeaning(key.character, modifiers);
    case WindowKey::Name::kEnter:
      return Control(modifiers.ctrl ? '\n' : '\r');
    case WindowKey::Name::kBackspace:
      return Control(modifiers.ctrl ? '\x7f' : '\b');
    case WindowKey::Name::kTab:
      return modifiers.shift ? KeyMeaning(Key::Extended(kBackTabScanCode)) : Control('\t');
    case WindowKey::Name::kEscape:
      return Control('\x1b');
    case WindowKey::Name::kPause:
      return modifiers.ctrl ? WindowKeyMeaning{Kind::kBreak, {}} : WindowKeyMeaning{};
    case WindowKey::Name::kExtended:
      return KeyMeaning(Key::Extended(WindowScanCode(key.extended, modifiers)));
  }
  return {};
}

}  // namespace dampplot
