#include "platform/console/key_decoder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "platform/keys/csi.h"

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

void PushScanCode(std::uint8_t scan_code, std::string& codes) {
  codes.push_back('\0');
  codes.push_back(static_cast<char>(scan_code));
}

// One row of a table from what a terminal sends to what it means.
template <typename Code, typename Meaning>
struct CodeRow {
  Code code;
  Meaning meaning;
};
template <typename Code>
using KeyRow = CodeRow<Code, ExtendedKey>;

// The keys a sequence's final byte names (arrows, Home, End, F1 to F4), as xterm and its
// followers send them after ESC [ or ESC O.
constexpr KeyRow<std::uint8_t> kFinalByteKeys[] = {
    {'A', ExtendedKey::kUp},   {'B', ExtendedKey::kDown},   {'C', ExtendedKey::kRight},
    {'D', ExtendedKey::kLeft}, {'E', ExtendedKey::kCenter}, {'H', ExtendedKey::kHome},
    {'F', ExtendedKey::kEnd},  {'P', ExtendedKey::kF1},     {'Q', ExtendedKey::kF2},
    {'R', ExtendedKey::kF3},   {'S', ExtendedKey::kF4},
};

// The keys of ESC [ n ~ (VT220 style: editing keys and function keys).
constexpr KeyRow<int> kTildeNumberKeys[] = {
    {1, ExtendedKey::kHome}, {2, ExtendedKey::kInsert}, {3, ExtendedKey::kDelete},
    {4, ExtendedKey::kEnd},  {5, ExtendedKey::kPageUp}, {6, ExtendedKey::kPageDown},
    {7, ExtendedKey::kHome}, {8, ExtendedKey::kEnd},    {11, ExtendedKey::kF1},
    {12, ExtendedKey::kF2},  {13, ExtendedKey::kF3},    {14, ExtendedKey::kF4},
    {15, ExtendedKey::kF5},  {17, ExtendedKey::kF6},    {18, ExtendedKey::kF7},
    {19, ExtendedKey::kF8},  {20, ExtendedKey::kF9},    {21, ExtendedKey::kF10},
    {23, ExtendedKey::kF11}, {24, ExtendedKey::kF12},
};

template <typename Code, typename Meaning, std::size_t N>
std::optional<Meaning> Find(const CodeRow<Code, Meaning> (&rows)[N], Code code) {
  const auto* row = std::find_if(std::begin(rows), std::end(rows),
                                 [code](const auto& r) { return r.code == code; });
  if (row == std::end(rows)) return std::nullopt;
  return row->meaning;
}

// Alt with a character key: the PC keyboard's code of the key that types it (on the US layout,
// so a shifted character gives its key's code: Alt+! is Alt+1). Characters not listed have none.
constexpr CodeRow<char, std::uint8_t> kAltKeys[] = {
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126}, {'8', 127},
    {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131}, {'!', 120}, {'@', 121}, {'#', 122}, {'$', 123},
    {'%', 124}, {'^', 125}, {'&', 126}, {'*', 127}, {'(', 128}, {')', 129}, {'_', 130}, {'+', 131},
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},  {'i', 23},
    {'o', 24},  {'p', 25},  {'[', 26},  {']', 27},  {'{', 26},  {'}', 27},  {'a', 30},  {'s', 31},
    {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},  {'l', 38},  {';', 39},
    {'\'', 40}, {'`', 41},  {':', 39},  {'"', 40},  {'~', 41},  {'\\', 43}, {'|', 43},  {'z', 44},
    {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},  {'n', 49},  {'m', 50},  {',', 51},  {'.', 52},
    {'/', 53},  {'<', 51},  {'>', 52},  {'?', 53},
};

std::optional<std::uint8_t> AltScanCode(std::uint8_t byte) {
  const char character = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
  return Find(kAltKeys, character);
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
  if (byte == kEscByte) {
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
      } else if (Utf8Length(byte) > 1) {
        // Alt with a character beyond ASCII: no PC key has it; its bytes are taken and dropped.
        state_ = State::kAltUtf8;
        utf8_length_ = Utf8Length(byte);
        held_.assign(1, static_cast<char>(byte));
      } else if (byte >= 0x20 && byte < 0x7F) {
        // Esc with a character in the same burst: the terminal's Alt key with that character, a
        // key without a character (dropped where the PC keyboard has no code for it).
        state_ = State::kGround;
        if (const std::optional<std::uint8_t> scan_code = AltScanCode(byte)) {
          PushScanCode(*scan_code, codes);
        }
      } else {
        // Esc followed by a control byte: the Esc key, then that byte.
        codes.push_back(static_cast<char>(kEscByte));
        state_ = State::kGround;
        FeedGround(byte, codes);
      }
      return;

    case State::kCsi:
    case State::kSs3:
      if (state_ == State::kCsi && held_.empty() && byte == '[') {
        state_ = State::kCsiBracket;  // the Linux console's F1 to F5: ESC [ [ A to E
      } else if (IsCsiParameterByte(byte)) {
        if (held_.size() < kMaxSequenceBytes) {
          held_.push_back(static_cast<char>(byte));
        } else {
          state_ = State::kOverlong;
        }
      } else if (IsCsiFinalByte(byte)) {
        FinishSequence(byte, codes);
      } else {
        // A control byte cuts the sequence short: the sequence is dropped, the byte is a key.
        state_ = State::kGround;
        FeedGround(byte, codes);
      }
      return;

    case State::kOverlong:
      if (IsCsiParameterByte(byte)) return;
      state_ = State::kGround;
      if (!IsCsiFinalByte(byte)) FeedGround(byte, codes);
      return;

    case State::kCsiBracket:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        PushScanCode(
            ScanCodeOf(static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::kF1) + (byte - 'A'))),
            codes);
      } else if (!IsCsiFinalByte(byte)) {
        FeedGround(byte, codes);
      }
      return;

    case State::kUtf8:
    case State::kAltUtf8: {
      const bool kept = state_ == State::kUtf8;
      if (!IsUtf8Continuation(byte)) {
        // A cut character keeps its bytes; the new byte starts a key of its own.
        if (kept) codes += held_;
        state_ = State::kGround;
        FeedGround(byte, codes);
        return;
      }
      held_.push_back(static_cast<char>(byte));
      if (held_.size() == utf8_length_) {
        if (kept) codes += held_;
        held_.clear();
        state_ = State::kGround;
      }
      return;
    }
  }
}

void KeyDecoder::FinishSequence(std::uint8_t final_byte, std::string& codes) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  const std::optional<CsiParameters> parameters = ParseCsiParameters(held_);
  held_.clear();
  // Private sequences (mouse reports and the like) and sequences of more than two parameters
  // are no keys; a parameter left out is 1.
  if (!parameters || parameters->private_marker != '\0' || parameters->fields.size() > 2) return;
  const int first = parameters->NumberOr(0, 1);
  const int second = parameters->NumberOr(1, 1);
  if (csi && final_byte == 'Z') {
    PushScanCode(kBackTabScanCode, codes);
    return;
  }
  std::optional<ExtendedKey> key;
  KeyModifiers modifiers;
  if (csi && final_byte == '~') {
    key = Find(kTildeNumberKeys, first);
    modifiers = ModifiersOfParameter(second);
  } else {
    key = Find(kFinalByteKeys, final_byte);
    // ESC [ 1 ; m X carries the modifiers second; old terminals sent ESC O m X.
    modifiers = ModifiersOfParameter(csi ? second : first);
  }
  if (key) PushScanCode(ScanCodeOf(*key, modifiers), codes);
}

void KeyDecoder::Expire(std::string& codes) {
  if (state_ == State::kEscape) codes.push_back(static_cast<char>(kEscByte));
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
