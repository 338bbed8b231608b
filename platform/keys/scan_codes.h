// The PC keyboard's scan codes (set 1) of the keys without a character: F1 59, Left 75, Ctrl+Left
// 115, ..., which ReadKey gives after a 0, whether the key came from a terminal or a window.
#pragma once

#include <cstdint>

namespace dampplot {

// Keys without a character, with the scan codes the PC keyboard gives them.
enum class ExtendedKey : std::uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCenter,  // keypad 5 with Num Lock off
};

inline bool IsFunctionKey(ExtendedKey key) {
  return key <= ExtendedKey::kF12;
}
// F1 to F12 by their numbers, 1 to 12.
inline ExtendedKey FunctionKey(int number) {
  return static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::kF1) + number - 1);
}

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The scan code of a key without a character; Ctrl wins over Alt, Alt over Shift, and a
// combination the PC keyboard has no code for gives the key's plain code.
std::uint8_t ScanCodeOf(ExtendedKey key, KeyModifiers modifiers = {});

// Scan code of Ctrl+@, which a terminal sends as the byte 0.
inline constexpr std::uint8_t kCtrlAtScanCode = 3;
// Scan code of Shift+Tab.
inline constexpr std::uint8_t kBackTabScanCode = 15;

}  // namespace dampplot
