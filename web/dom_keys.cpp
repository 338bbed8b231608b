#include "web/dom_keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/console/key_decoder.h"

namespace dampplot {
namespace {

DomKeyCodes Codes(std::string codes) {
  return {DomKeyCodes::Kind::kCodes, std::move(codes)};
}

DomKeyCodes Extended(std::uint8_t scan_code) {
  return Codes(std::string{'\0', static_cast<char>(scan_code)});
}

// Keys without a character by their KeyboardEvent.key. The keypad with Num Lock off gives the
// same names ("Home" for 7), and its 5 is "Clear".
constexpr std::array<std::pair<std::string_view, ExtendedKey>, 23> kNamedKeys = {{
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

std::optional<ExtendedKey> NamedKey(std::string_view key) {
  for (const auto& [name, extended] : kNamedKeys) {
    if (name == key) return extended;
  }
  return std::nullopt;
}

// A key value that is one character (not a name like "Enter"): its UTF-8 bytes.
bool IsOneCharacter(std::string_view key) {
  return !key.empty() && Utf8Length(static_cast<std::uint8_t>(key[0])) == key.size();
}

}  // namespace

DomKeyCodes TranslateDomKey(const DomKeyEvent& event) {
  if (event.repeat) return {};
  // Ctrl+Pause is reported as "Pause", or as "Cancel" where the system turns it into Break.
  if (event.code == "Pause" || event.key == "Pause" || event.key == "Cancel") {
    return event.ctrl ? DomKeyCodes{DomKeyCodes::Kind::kBreak, {}} : DomKeyCodes{};
  }
  if (event.key == "Enter") return Codes(event.ctrl ? "\n" : "\r");
  if (event.key == "Backspace") return Codes(event.ctrl ? "\x7f" : "\b");
  if (event.key == "Tab") return event.shift ? Extended(kBackTabScanCode) : Codes("\t");
  if (event.key == "Escape") return Codes("\x1b");
  if (const std::optional<ExtendedKey> named = NamedKey(event.key)) {
    // As in the window: a function key takes Alt before Ctrl before Shift; the other keys
    // know only Ctrl.
    const bool function_key = *named <= ExtendedKey::kF12;
    const KeyModifiers modifiers =
        function_key ? KeyModifiers{event.shift, event.alt, event.ctrl && !event.alt}
                     : KeyModifiers{false, false, event.ctrl};
    return Extended(ScanCodeOf(*named, modifiers));
  }
  if (!IsOneCharacter(event.key)) return {};  // modifiers, dead keys, media keys

  // Ctrl with a letter or one of [ \ ] gives the control character; the layout decides which
  // key is which letter. With Alt as well (AltGr), the character itself.
  if (event.ctrl && !event.alt) {
    const char c = event.key[0];
    if (c >= 'a' && c <= 'z') return Codes(std::string(1, static_cast<char>(c - 'a' + 1)));
    if (c >= 'A' && c <= 'Z') return Codes(std::string(1, static_cast<char>(c - 'A' + 1)));
    if (c == '[') return Codes("\x1b");
    if (c == '\\') return Codes("\x1c");
    if (c == ']') return Codes("\x1d");
    return {};
  }
  return Codes(std::string(event.key));
}

}  // namespace dampplot
