// A key pressed in a window, by the console's names, to what it means to the console. The
// windows' own name tables are tested with them (devices/window, web).
#include "platform/keys/window_key.h"

#include <gtest/gtest.h>

#include <string>

namespace dampplot {
namespace {

using Kind = WindowKeyMeaning::Kind;
using Name = WindowKey::Name;

// The fields are filled by position: Shift, Alt, Ctrl. If KeyModifiers listed them in another
// order, these constants would still compile and every row below would test another key.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kAlt{false, true, false};
constexpr KeyModifiers kCtrl{false, false, true};
constexpr KeyModifiers kCtrlAlt{false, true, true};
constexpr KeyModifiers kAll{true, true, true};

// The kF1 here and in Named only fills the field. If MeaningOf used it by mistake, a scan code
// would appear where every row built by Character expects 0.
WindowKey Character(std::string character, KeyModifiers modifiers) {
  return {Name::kCharacter, std::move(character), ExtendedKey::kF1, modifiers};
}
WindowKey Extended(ExtendedKey key, KeyModifiers modifiers) {
  return {Name::kExtended, "", key, modifiers};
}
WindowKey Named(Name name, KeyModifiers modifiers) {
  return {name, "", ExtendedKey::kF1, modifiers};
}

// A meaning carries text or a scan code, and neither for kNothing and kBreak. Ctrl keeps the low
// five bits of a character: 'a' is 0x61 and gives 0x01, 'Z' is 0x5a and gives 0x1a. The mask alone
// is not enough: '1' is 0x31 and would give 0x11, yet it must mean nothing. A function key's codes
// run on from F1 within each modifier's block, so Shift+F5 is 84 + 4 = 88 and Ctrl+Shift+F5 is 94
// + 4 = 98.
TEST(WindowKey, MeaningsByTheRulesOfThePcKeyboard) {
  const struct {
    const char* what;
    WindowKey key;
    Kind kind;
    std::string text;
    int scan_code;
  } cases[] = {
      {"a character is typed", Character("a", kNone), Kind::kTyped, "a", 0},
      {"so it is with Shift", Character("A", kShift), Kind::kTyped, "A", 0},
      {"and with Alt", Character("a", kAlt), Kind::kTyped, "a", 0},
      {"Ctrl with Alt is AltGr", Character("\xc4\x85", kCtrlAlt), Kind::kTyped, "\xc4\x85", 0},
      {"Ctrl+a", Character("a", kCtrl), Kind::kKey, "\x01", 0},
      {"Ctrl+Shift+Z", Character("Z", {true, false, true}), Kind::kKey, "\x1a", 0},
      {"Ctrl+\\", Character("\\", kCtrl), Kind::kKey, "\x1c", 0},
      {"Ctrl with a key of no control character", Character("1", kCtrl), Kind::kNothing, "", 0},
      {"Ctrl with a letter beyond ASCII", Character("\xc4\x85", kCtrl), Kind::kNothing, "", 0},
      {"Enter", Named(Name::kEnter, kNone), Kind::kKey, "\r", 0},
      {"Ctrl+Enter", Named(Name::kEnter, kCtrl), Kind::kKey, "\n", 0},
      {"Ctrl+Backspace", Named(Name::kBackspace, kCtrl), Kind::kKey, "\x7f", 0},
      {"Ctrl+Tab", Named(Name::kTab, kCtrl), Kind::kKey, "\t", 0},
      {"Shift+Tab", Named(Name::kTab, kShift), Kind::kKey, "", 15},
      {"Alt+Esc", Named(Name::kEscape, kAlt), Kind::kKey, "\x1b", 0},
      {"Pause alone", Named(Name::kPause, kShift), Kind::kNothing, "", 0},
      {"Ctrl+Pause", Named(Name::kPause, kCtrl), Kind::kBreak, "", 0},
      {"a modifier", Named(Name::kOther, kCtrl), Kind::kNothing, "", 0},
      // A function key takes Alt before Ctrl before Shift.
      {"Shift+F5", Extended(ExtendedKey::kF5, kShift), Kind::kKey, "", 88},
      {"Ctrl+Shift+F5", Extended(ExtendedKey::kF5, {true, false, true}), Kind::kKey, "", 98},
      {"Ctrl+Alt+Shift+F12", Extended(ExtendedKey::kF12, kAll), Kind::kKey, "", 140},
      // The other keys know only Ctrl.
      {"Alt+Left", Extended(ExtendedKey::kLeft, kAlt), Kind::kKey, "", 75},
      {"Ctrl+Alt+Left", Extended(ExtendedKey::kLeft, kCtrlAlt), Kind::kKey, "", 115},
      {"Ctrl+keypad 5", Extended(ExtendedKey::kCenter, kCtrl), Kind::kKey, "", 143},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All three fields are compared in every row, so a key that means nothing must also leave no
    // text or scan code behind.
    const WindowKeyMeaning meaning = MeaningOf(c.key);
    EXPECT_EQ(meaning.kind, c.kind);
    EXPECT_EQ(meaning.key.text, c.text);
    EXPECT_EQ(meaning.key.scan_code, c.scan_code);
  }
}

}  // namespace
}  // namespace dampplot
