#include "platform/console/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/keys/csi.h"
#include "platform/keys/scan_codes.h"

namespace dampplot {
namespace {

void PushScanCode(std::uint8_t scan_code, std::vector<Key>& keys) {
  keys.push_back(Key::Extended(scan_code));
}
void PushCharacter(std::uint8_t byte, std::vector<Key>& keys) {
  keys.push_back(Key::Character(std::string(1, static_cast<char>(byte))));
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

void KeyDecoder::Reset() {
  state_ = State::kGround;
  held_.clear();
  utf8_length_ = 0;
}

void KeyDecoder::Feed(std::uint8_t byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::kGround:
      FeedGround(byte, keys);
      return;
    case State::kEscape:
      FeedEscape(byte, keys);
      return;
    case State::kCsi:
    case State::kSs3:
      FeedSequence(byte, keys);
      return;
    case State::kOverlong:
      FeedOverlong(byte, keys);
      return;
    case State::kCsiBracket:
      FeedLinuxFunctionKey(byte, keys);
      return;
    case State::kUtf8:
    case State::kAltUtf8:
      FeedUtf8(byte, keys);
      return;
    case State::kString:
      FeedString(byte, keys);
      return;
    case State::kOldMouseReport:
      FeedOldMouseReport(byte);
      return;
  }
}

void KeyDecoder::FeedGround(std::uint8_t byte, std::vector<Key>& keys) {
  held_.clear();
  if (byte == kEscByte) {
    state_ = State::kEscape;
  } else if (byte == 0) {
    PushScanCode(kCtrlAtScanCode, keys);
  } else if (Utf8Length(byte) > 1) {
    StartUtf8(State::kUtf8, byte);
  } else {
    PushCharacter(byte, keys);
  }
}

void KeyDecoder::StartUtf8(State state, std::uint8_t lead) {
  state_ = state;
  utf8_length_ = Utf8Length(lead);
  held_.assign(1, static_cast<char>(lead));
}

void KeyDecoder::FeedEscape(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (IsStringIntroducer(byte)) {
    state_ = State::kString;
    string_end_ = StringSequenceEnd(byte);
    string_introducer_ = byte;
    string_has_body_ = false;
  } else if (Utf8Length(byte) > 1) {
    // Alt with a character beyond ASCII: no PC key has it; its bytes are taken and dropped.
    StartUtf8(State::kAltUtf8, byte);
  } else if (byte >= 0x20 && byte < 0x7F) {
    // Esc with a character in the same burst: the terminal's Alt key with that character, a
    // key without a character (dropped where the PC keyboard has no code for it).
    state_ = State::kGround;
    PushAltKey(byte, keys);
  } else {
    // Esc followed by a control byte: the Esc key, then that byte.
    PushCharacter(kEscByte, keys);
    state_ = State::kGround;
    FeedGround(byte, keys);
  }
}

void KeyDecoder::PushAltKey(std::uint8_t byte, std::vector<Key>& keys) {
  if (const std::optional<std::uint8_t> scan_code = AltScanCode(byte)) {
    PushScanCode(*scan_code, keys);
  }
}

void KeyDecoder::FeedString(std::uint8_t byte, std::vector<Key>& keys) {
  const StringSequenceEnd::Step step = string_end_.Feed(byte);
  if (step == StringSequenceEnd::Step::kInside) {
    if (byte != kEscByte) string_has_body_ = true;
    return;
  }
  state_ = State::kGround;
  if (step == StringSequenceEnd::Step::kCut) {
    // Nothing came between the introducer and the next sequence: the Alt key was typed.
    if (!string_has_body_) PushAltKey(string_introducer_, keys);
    state_ = State::kEscape;
    FeedEscape(byte, keys);
  }
}

void KeyDecoder::FeedSequence(std::uint8_t byte, std::vector<Key>& keys) {
  if (state_ == State::kCsi && held_.empty() && byte == '[') {
    state_ = State::kCsiBracket;  // the Linux console's F1 to F5: ESC [ [ A to E
  } else if (IsCsiParameterByte(byte)) {
    if (held_.size() < kMaxSequenceBytes) {
      held_.push_back(static_cast<char>(byte));
    } else {
      state_ = State::kOverlong;
    }
  } else if (IsCsiFinalByte(byte)) {
    FinishSequence(byte, keys);
  } else {
    // A control byte cuts the sequence short: the sequence is dropped, the byte is a key.
    state_ = State::kGround;
    FeedGround(byte, keys);
  }
}

void KeyDecoder::FeedOverlong(std::uint8_t byte, std::vector<Key>& keys) {
  if (IsCsiParameterByte(byte)) return;
  state_ = State::kGround;
  if (!IsCsiFinalByte(byte)) FeedGround(byte, keys);
}

void KeyDecoder::FeedLinuxFunctionKey(std::uint8_t byte, std::vector<Key>& keys) {
  state_ = State::kGround;
  if (byte >= 'A' && byte <= 'E') {
    PushScanCode(ScanCodeOf(FunctionKey(1 + byte - 'A')), keys);
  } else if (!IsCsiFinalByte(byte)) {
    FeedGround(byte, keys);
  }
}

void KeyDecoder::FeedUtf8(std::uint8_t byte, std::vector<Key>& keys) {
  const bool kept = state_ == State::kUtf8;
  if (!IsUtf8Continuation(byte)) {
    // A cut character keeps its bytes; the new byte starts a key of its own.
    if (kept) keys.push_back(Key::Character(held_));
    state_ = State::kGround;
    FeedGround(byte, keys);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  if (held_.size() == utf8_length_) {
    if (kept) keys.push_back(Key::Character(held_));
    held_.clear();
    state_ = State::kGround;
  }
}
void KeyDecoder::FeedOldMouseReport(std::uint8_t byte) {
  // The button, then the column and the row, each plus 32.
  constexpr int kOffset = 32;
  held_.push_back(static_cast<char>(byte));
  if (held_.size() < 3) return;
  pointer_reports_.push_back({PointerReport::Kind::kCell,
                              static_cast<std::uint8_t>(held_[1]) - kOffset,
                              static_cast<std::uint8_t>(held_[2]) - kOffset});
  held_.clear();
  state_ = State::kGround;
}

bool KeyDecoder::TakePointerSequence(bool csi, std::uint8_t final_byte) {
  if (!csi) return false;
  if (final_byte == 'M' && held_.empty()) {
    state_ = State::kOldMouseReport;  // its three bytes follow
    return true;
  }
  // The mode's report: ESC [ ? mode ; state $ y, the state 1 set, 3 always set.
  if (final_byte == 'y' && held_.ends_with('$')) {
    const std::optional<CsiParameters> report =
        ParseCsiParameters(std::string_view(held_).substr(0, held_.size() - 1));
    if (report && report->private_marker == '?' && report->fields.size() == 2 &&
        report->NumberOr(0, 0) == kPixelPointerMode) {
      const int state = report->NumberOr(1, 0);
      pointer_reports_.push_back({PointerReport::Kind::kPixelMode, 0, 0, state == 1 || state == 3});
    }
    return true;
  }
  const std::optional<CsiParameters> report = ParseCsiParameters(held_);
  if (!report || report->private_marker != '<' || (final_byte != 'M' && final_byte != 'm')) {
    return false;
  }
  const std::optional<std::vector<int>> numbers = report->AllNumbers();
  if (numbers && numbers->size() == 3) {
    pointer_reports_.push_back({PointerReport::Kind::kPosition, (*numbers)[1], (*numbers)[2]});
  }
  return true;
}

void KeyDecoder::FinishSequence(std::uint8_t final_byte, std::vector<Key>& keys) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (TakePointerSequence(csi, final_byte)) {
    held_.clear();
    return;
  }
  const std::optional<CsiParameters> parameters = ParseCsiParameters(held_);
  held_.clear();
  // Private sequences (mouse reports and the like) and sequences of more than two parameters
  // are no keys; a parameter left out is 1.
  if (!parameters || parameters->private_marker != '\0' || parameters->fields.size() > 2) return;
  const int first = parameters->NumberOr(0, 1);
  const int second = parameters->NumberOr(1, 1);
  if (csi && final_byte == 'Z') {
    PushScanCode(kBackTabScanCode, keys);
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
  if (key) PushScanCode(ScanCodeOf(*key, modifiers), keys);
}

void KeyDecoder::Expire(std::vector<Key>& keys) {
  if (state_ == State::kEscape) PushCharacter(kEscByte, keys);
  if (state_ == State::kUtf8) keys.push_back(Key::Character(held_));
  if (state_ == State::kString && !string_has_body_ && !string_end_.AtEscape()) {
    PushAltKey(string_introducer_, keys);
  }
  // A cut pointer report is dropped with the rest.
  Reset();
}

}  // namespace dampplot
