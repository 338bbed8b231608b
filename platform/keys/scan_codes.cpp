#include "platform/keys/scan_codes.h"

#include <array>
#include <cstddef>

namespace dampplot {
namespace {

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;  // 0: the PC keyboard has no code for it
};

// Indexed by ExtendedKey.
constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {72, 0, 141, 152},     // Up
    {80, 0, 145, 160},     // Down
    {75, 0, 115, 155},     // Left
    {77, 0, 116, 157},     // Right
    {71, 0, 119, 151},     // Home
    {79, 0, 117, 159},     // End
    {73, 0, 132, 153},     // Page Up
    {81, 0, 118, 161},     // Page Down
    {82, 0, 146, 162},     // Insert
    {83, 0, 147, 163},     // Delete
    {76, 0, 143, 0},       // keypad 5
}};

}  // namespace

std::uint8_t ScanCodeOf(ExtendedKey key, KeyModifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (modifiers.ctrl && codes.ctrl != 0) return codes.ctrl;
  if (modifiers.alt && codes.alt != 0) return codes.alt;
  if (modifiers.shift && codes.shift != 0) return codes.shift;
  return codes.plain;
}

}  // namespace dampplot
