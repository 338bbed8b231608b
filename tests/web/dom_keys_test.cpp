// Keys pressed on the page's canvas give the codes the desktop window gives for the same keys.
#include "web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace dampplot {
namespace {

using Kind = WindowKeyMeaning::Kind;

std::string Ext(int scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

// The codes ReadKey gives for the key: a character's bytes, or 0 and the scan code.
std::string Codes(const Key& key) {
  if (key.HasCharacter()) return key.text;
  return key.scan_code != 0 ? Ext(key.scan_code) : "";
}

TEST(DomKeysTest, KeysGiveTheWindowsCodes) {
  const struct {
    DomKeyEvent event;
    std::string codes;
  } cases[] = {
      {{"a", "KeyA"}, "a"},
      {{"A", "KeyA", false, false, true}, "A"},
      {{" ", "Space"}, " "},
      {{"\xc4\x85", "KeyA", false, true}, "\xc4\x85"},  // a character typed with AltGr
      {{"Enter", "Enter"}, "\r"},
      {{"Enter", "NumpadEnter", true}, "\n"},
      {{"Backspace", "Backspace"}, "\b"},
      {{"Backspace", "Backspace", true}, "\x7f"},
      {{"Tab", "Tab"}, "\t"},
      {{"Tab", "Tab", false, false, true}, Ext(15)},
      {{"Escape", "Escape"}, "\x1b"},
      {{"c", "KeyC", true}, "\x03"},
      {{"Z", "KeyZ", true, false, true}, "\x1a"},
      {{"[", "BracketLeft", true}, "\x1b"},
      {{"]", "BracketRight", true}, "\x1d"},
      // Function keys: Alt before Ctrl before Shift.
      {{"F1", "F1"}, Ext(59)},
      {{"F10", "F10", false, false, true}, Ext(93)},
      {{"F2", "F2", true}, Ext(95)},
      {{"F3", "F3", true, true}, Ext(106)},
      {{"F11", "F11"}, Ext(133)},
      {{"F12", "F12", false, true}, Ext(140)},
      // The other keys without a character know only Ctrl.
      {{"ArrowLeft", "ArrowLeft"}, Ext(75)},
      {{"ArrowLeft", "ArrowLeft", true}, Ext(115)},
      {{"Home", "Numpad7", false, true, true}, Ext(71)},
      {{"Delete", "Delete", true}, Ext(147)},
      {{"Clear", "Numpad5"}, Ext(76)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.event.key) + (c.event.ctrl ? " ctrl" : "") +
                 (c.event.alt ? " alt" : "") + (c.event.shift ? " shift" : ""));
    const WindowKeyMeaning got = TranslateDomKey(c.event);
    EXPECT_EQ(got.kind, Kind::kKey);
    EXPECT_EQ(Codes(got.key), c.codes);
  }
}

TEST(DomKeysTest, CtrlPauseIsTheBreakAndOtherKeysGiveNothing) {
  EXPECT_EQ(TranslateDomKey({"Pause", "Pause", true}).kind, Kind::kBreak);
  EXPECT_EQ(TranslateDomKey({"Cancel", "Pause", true}).kind, Kind::kBreak);
  const DomKeyEvent nothing[] = {
      {"Pause", "Pause"},  // Pause alone
      {"Shift", "ShiftLeft", false, false, true},
      {"Control", "ControlLeft", true},
      {"Dead", "Quote"},  // the first half of a composed character
      {"AudioVolumeUp", "AudioVolumeUp"},
      {"1", "Digit1", true},                     // Ctrl with a key that has no control character
      {"a", "KeyA", false, false, false, true},  // held down: the press counted once
  };
  for (const DomKeyEvent& event : nothing) {
    SCOPED_TRACE(std::string(event.key));
    const WindowKeyMeaning got = TranslateDomKey(event);
    EXPECT_EQ(got.kind, Kind::kNothing);
    EXPECT_EQ(Codes(got.key), "");
  }
}

}  // namespace
}  // namespace dampplot
