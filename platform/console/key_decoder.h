// From input bytes to keys. A terminal sends a key as one byte, as the bytes of one UTF-8
// character, or as an escape sequence (arrows, function keys). The decoder turns them into the
// codes of the console's key queue: a character's bytes as they are, and a key without a
// character as 0 followed by its PC keyboard scan code (set 1: F1 59, Left 75, ...). Esc with a
// character right after it is the Alt key with that character (Alt+3 is 0, 122).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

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

class KeyDecoder {
 public:
  // How long the rest of a key may take to arrive: it tells a lone Esc from the start of an
  // escape sequence, which a terminal sends in one burst (sometimes split in two reads).
  static constexpr int kRestOfKeyMs = 50;

  // Feeds one input byte; the codes of every key it completes are appended to `codes`.
  void Feed(std::uint8_t byte, std::string& codes);
  // True while the bytes fed so far may be the start of a longer key: wait up to kRestOfKeyMs
  // for the next byte, then call Expire.
  bool Waiting() const { return state_ != State::kGround; }
  // No more bytes came in time: a lone Esc is the Esc key, a cut UTF-8 character is kept as its
  // bytes, a cut escape sequence is dropped.
  void Expire(std::string& codes);
  void Reset();

 private:
  // kOverlong skips the rest of a sequence too long to be a key.
  // kAltUtf8 takes the rest of a character typed with Alt, which gives no key.
  enum class State { kGround, kEscape, kCsi, kCsiBracket, kSs3, kOverlong, kUtf8, kAltUtf8 };
  // An escape sequence with more parameter bytes than this is no key; it is dropped.
  static constexpr std::size_t kMaxSequenceBytes = 16;

  void FeedGround(std::uint8_t byte, std::string& codes);
  void FinishSequence(std::uint8_t final_byte, std::string& codes);

  State state_ = State::kGround;
  std::string held_;  // bytes of the key being decoded: a sequence's parameters, a character
  std::size_t utf8_length_ = 0;
};

// One key as the line editor takes it from the key queue.
struct Key {
  std::string text;            // the character's bytes (one byte for a control key)
  std::uint8_t scan_code = 0;  // for a key without a character (text empty)

  bool HasCharacter() const { return !text.empty(); }
};

// Takes the next whole key from the front of the queue: 0 and the code after it, a UTF-8 lead
// byte with the continuation bytes that follow it, or one code. Nothing when the queue is empty.
std::optional<Key> TakeKey(std::deque<std::uint8_t>& codes);

// Bytes a UTF-8 character has when it starts with `lead`; 1 for a byte that starts none.
std::size_t Utf8Length(std::uint8_t lead);
inline bool IsUtf8Continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace dampplot
