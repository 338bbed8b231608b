#include "web/dom_keys.h"

#include <array>
#include <string>
#include <utility>

namespace dampplot {
namespace {

// Keys without a character by their KeyboardEvent.key. The keypad with Num Lock off gives the
// same names ("Home" for 7), and its 5 is "Clear".
constexpr std::array<std::pair<std::string_view, ExtendedKey>, 23> kExtendedKeys = {{
    {"F1", ExtendedKey::kF1},          {"F2", ExtendedKey::kF2},
    {"F3", ExtendedKey::kF3},          {"F4", ExtendedKey::kF4},
    {"F5", ExtendedKey::kF5},          {"F6", ExtendedKey::kF6},
    {"F7", ExtendedKey::kF7},          {"F8", ExtendedKey::kF8},
    {"F9", ExtendedKey::kF9},          {"F10", ExtendedKey::kF10},
    {"F11", ExtendedKey::kF11},        {"F12", ExtendedKey::kF12},
    {"ArrowUp", ExtendedKey::kUp},     {"ArrowDown", ExtendedKey::kDown},
    {"ArrowLeft", ExtendedKey::kLeft}, {"ArrowRight", ExtendedKey::kRight},
    {"Home", ExtendedKey::kHome},      {"End", ExtendedKey::kEnd},
    {"PageUp", ExtendedKey::kPageUp},  {"PageDown", ExtendedKey::kPageDown},
    {"Insert", ExtendedKey::kInsert},  {"Delete", ExtendedKey::kDelete},
    {"Clear", ExtendedKey::kCenter},
}};

constexpr std::array<std::pair<std::string_view, WindowKey::Name>, 4> kNamedKeys = {{
    {"Enter", WindowKey::Name::kEnter},
    {"Backspace", WindowKey::Name::kBackspace},
    {"Tab", WindowKey::Name::kTab},
    {"Escape", WindowKey::Name::kEscape},
}};

// A key value that is one character (not a name like "Enter"): its UTF-8 bytes.
bool IsOneCharacter(std::string_view key) {
  return !key.empty() && Utf8Length(static_cast<std::uint8_t>(key[0])) == key.size();
}

WindowKey NameDomKey(const DomKeyEvent& event) {
  WindowKey named;
  named.modifiers = {event.shift, event.alt, event.ctrl};
  // Ctrl+Pause is reported as "Pause", or as "Cancel" where the system turns it into Break.
  if (event.code == "Pause" || event.key == "Pause" || event.key == "Cancel") {
    named.name = WindowKey::Name::kPause;
    return named;
  }
  for (const auto& [name, key_name] : kNamedKeys) {
    if (event.key == name) {
      named.name = key_name;
      return named;
    }
  }
  for (const auto& [name, extended] : kExtendedKeys) {
    if (event.key == name) {
      named.name = WindowKey::Name::kExtended;
      named.extended = extended;
      return named;
    }
  }
  // Anything else with a name of more than one character: modifiers, dead keys, media keys.
  if (IsOneCharacter(event.key)) {
    named.name = WindowKey::Name::kCharacter;
    named.character = std::string(event.key);
  }
  return named;
}

}  // namespace

WindowKeyMeaning TranslateDomKey(const DomKeyEvent& event) {
  if (event.repeat) return {};
  WindowKeyMeaning meaning = MeaningOf(NameDomKey(event));
  // The page has no text input of its own: a key's character comes with its keydown.
  if (meaning.kind == WindowKeyMeaning::Kind::kTyped) meaning.kind = WindowKeyMeaning::Kind::kKey;
  return meaning;
}

}  // namespace dampplot
