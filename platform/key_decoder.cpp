#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace dampplot {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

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

void PushScanCode(std::uint8_t scan_code, std::string& codes) {
  codes.push_back('\0');
  codes.push_back(static_cast<char>(scan_code));
}

// The key a sequence's final byte names (arrows, Home, End, F1 to F4), as xterm and its
// followers send it after ESC [ or ESC O.
std::optional<ExtendedKey> KeyOfFinalByte(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return ExtendedKey::kUp;
    case 'B':
      return ExtendedKey::kDown;
    case 'C':
      return ExtendedKey::kRight;
    case 'D':
      return ExtendedKey::kLeft;
    case 'E':
      return ExtendedKey::kCenter;
    case 'H':
      return ExtendedKey::kHome;
    case 'F':
      return ExtendedKey::kEnd;
    case 'P':
      return ExtendedKey::kF1;
    case 'Q':
      return ExtendedKey::kF2;
    case 'R':
      return ExtendedKey::kF3;
    case 'S':
      return ExtendedKey::kF4;
    default:
      return std::nullopt;
  }
}

// The key of ESC [ n ~ (VT220 style: editing keys and function keys).
std::optional<ExtendedKey> KeyOfTildeNumber(int number) {
  switch (number) {
    case 1:
      return ExtendedKey::kHome;
    case 2:
      return ExtendedKey::kInsert;
    case 3:
      return ExtendedKey::kDelete;
    case 4:
      return ExtendedKey::kEnd;
    case 5:
      return ExtendedKey::kPageUp;
    case 6:
      return ExtendedKey::kPageDown;
    case 7:
      return ExtendedKey::kHome;
    case 8:
      return ExtendedKey::kEnd;
    case 11:
      return ExtendedKey::kF1;
    case 12:
      return ExtendedKey::kF2;
    case 13:
      return ExtendedKey::kF3;
    case 14:
      return ExtendedKey::kF4;
    case 15:
      return ExtendedKey::kF5;
    case 17:
      return ExtendedKey::kF6;
    case 18:
      return ExtendedKey::kF7;
    case 19:
      return ExtendedKey::kF8;
    case 20:
      return ExtendedKey::kF9;
    case 21:
      return ExtendedKey::kF10;
    case 23:
      return ExtendedKey::kF11;
    case 24:
      return ExtendedKey::kF12;
    default:
      return std::nullopt;
  }
}

// Up to two numeric parameters, "n;m"; a missing one is 1. Nothing for private sequences
// (mouse reports and the like start with < = > ?) or parameters that are no numbers.
std::optional<std::array<int, 2>> ParseParameters(std::string_view text) {
  std::array<int, 2> values = {1, 1};
  std::size_t index = 0;
  while (!text.empty()) {
    if (index == values.size()) return std::nullopt;
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view field = text.substr(0, end);
    if (!field.empty()) {
      const auto [ptr, error] =
          std::from_chars(field.data(), field.data() + field.size(), values[index]);
      if (error != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
    }
    ++index;
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return values;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
KeyModifiers ModifiersOfParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

}  // namespace

std::uint8_t ScanCodeOf(ExtendedKey key, KeyModifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (modifiers.ctrl && codes.ctrl != 0) return codes.ctrl;
  if (modifiers.alt && codes.alt != 0) return codes.alt;
  if (modifiers.shift && codes.shift != 0) return codes.shift;
  return codes.plain;
}

std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  held_.clear();
  utf8_length_ = 0;
}

void KeyDecoder::FeedGround(std::uint8_t byte, std::string& codes) {
  held_.clear();
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == 0) {
    PushScanCode(kCtrlAtScanCode, codes);
  } else if (Utf8Length(byte) > 1) {
    state_ = State::kUtf8;
    utf8_length_ = Utf8Length(byte);
    held_.push_back(static_cast<char>(byte));
  } else {
    codes.push_back(static_cast<char>(byte));
  }
}

void KeyDecoder::Feed(std::uint8_t byte, std::string& codes) {
  switch (state_) {
    case State::kGround:
      FeedGround(byte, codes);
      return;

    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else {
        // Esc followed by something that starts no sequence: the Esc key, then that byte.
        codes.push_back(static_cast<char>(kEsc));
        state_ = State::kGround;
        FeedGround(byte, codes);
      }
      return;

    case State::kCsi:
    case State::kSs3:
      if (state_ == State::kCsi && held_.empty() && byte == '[') {
        state_ = State::kCsiBracket;  // the Linux console's F1 to F5: ESC [ [ A to E
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (held_.size() < kMaxSequenceBytes) {
          held_.push_back(static_cast<char>(byte));
        } else {
          state_ = State::kOverlong;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishSequence(byte, codes);
      } else {
        // A control byte cuts the sequence short: the sequence is dropped, the byte is a key.
        state_ = State::kGround;
        FeedGround(byte, codes);
      }
      return;

    case State::kOverlong:
      if (byte >= 0x20 && byte <= 0x3F) return;
      state_ = State::kGround;
      if (byte < 0x40 || byte > 0x7E) FeedGround(byte, codes);
      return;

    case State::kCsiBracket:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        PushScanCode(
            ScanCodeOf(static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::kF1) + (byte - 'A'))),
            codes);
      } else if (byte < 0x40 || byte > 0x7E) {
        FeedGround(byte, codes);
      }
      return;

    case State::kUtf8:
      if (!IsUtf8Continuation(byte)) {
        // A cut character keeps its bytes; the new byte starts a key of its own.
        codes += held_;
        state_ = State::kGround;
        FeedGround(byte, codes);
        return;
      }
      held_.push_back(static_cast<char>(byte));
      if (held_.size() == utf8_length_) {
        codes += held_;
        held_.clear();
        state_ = State::kGround;
      }
      return;
  }
}

void KeyDecoder::FinishSequence(std::uint8_t final_byte, std::string& codes) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  const auto parameters = ParseParameters(held_);
  held_.clear();
  if (!parameters) return;
  if (csi && final_byte == 'Z') {
    PushScanCode(kBackTabScanCode, codes);
    return;
  }
  std::optional<ExtendedKey> key;
  KeyModifiers modifiers;
  if (csi && final_byte == '~') {
    key = KeyOfTildeNumber((*parameters)[0]);
    modifiers = ModifiersOfParameter((*parameters)[1]);
  } else {
    key = KeyOfFinalByte(final_byte);
    // ESC [ 1 ; m X carries the modifiers second; old terminals sent ESC O m X.
    modifiers = ModifiersOfParameter(csi ? (*parameters)[1] : (*parameters)[0]);
  }
  if (key) PushScanCode(ScanCodeOf(*key, modifiers), codes);
}

void KeyDecoder::Expire(std::string& codes) {
  if (state_ == State::kEscape) codes.push_back(static_cast<char>(kEsc));
  if (state_ == State::kUtf8) codes += held_;
  Reset();
}

std::optional<Key> TakeKey(std::deque<std::uint8_t>& codes) {
  if (codes.empty()) return std::nullopt;
  Key key;
  const std::uint8_t first = codes.front();
  codes.pop_front();
  if (first == 0) {
    if (!codes.empty()) {
      key.scan_code = codes.front();
      codes.pop_front();
    }
    return key;
  }
  key.text.push_back(static_cast<char>(first));
  const std::size_t length = Utf8Length(first);
  while (key.text.size() < length && !codes.empty() && IsUtf8Continuation(codes.front())) {
    key.text.push_back(static_cast<char>(codes.front()));
    codes.pop_front();
  }
  return key;
}

}  // namespace dampplot
