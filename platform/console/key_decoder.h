// From input bytes to keys. A terminal sends a key as one byte, as the bytes of one UTF-8
// character, or as an escape sequence (arrows, function keys). The decoder turns them into the
// keys of the console's key queue: a character as its bytes, and a key without a character as
// its PC keyboard scan code (set 1: F1 59, Left 75, ...). Esc with a character right after it is
// the Alt key with that character (Alt+3 is scan code 122). A string sequence (a terminal's
// reply) is no key: it is dropped whole, up to its end. Nor is a report of the pointer: those
// are kept apart for whoever reads out what lies under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys/csi.h"
#include "platform/keys/key.h"
#include "platform/keys/pointer_report.h"

namespace dampplot {

class KeyDecoder {
 public:
  // How long the rest of a key may take to arrive: it tells a lone Esc from the start of an
  // escape sequence, which a terminal sends in one burst (sometimes split in two reads).
  static constexpr int kRestOfKeyMs = 50;

  // Feeds one input byte; every key it completes is appended to `keys`.
  void Feed(std::uint8_t byte, std::vector<Key>& keys);
  // True while the bytes fed so far may be the start of a longer key: wait up to kRestOfKeyMs
  // for the next byte, then call Expire.
  bool Waiting() const { return state_ != State::kGround; }
  // No more bytes came in time: a lone Esc is the Esc key, a cut UTF-8 character is kept as its
  // bytes, a cut escape sequence or string is dropped; a string's introducer with nothing after
  // it was the Alt key with that character.
  void Expire(std::vector<Key>& keys);
  void Reset();
  // The pointer's reports completed since the last call, in their order.
  std::vector<PointerReport> TakePointerReports() { return std::exchange(pointer_reports_, {}); }

 private:
  // kOverlong skips the rest of a sequence too long to be a key.
  // kAltUtf8 takes the rest of a character typed with Alt, which gives no key.
  // kString drops a string sequence's body up to its end.
  // kOldMouseReport takes the three bytes of a pointer report in the old form (ESC [ M b x y).
  enum class State {
    kGround,
    kEscape,
    kCsi,
    kCsiBracket,
    kSs3,
    kOverlong,
    kUtf8,
    kAltUtf8,
    kString,
    kOldMouseReport
  };
  // An escape sequence with more parameter bytes than this is no key; it is dropped.
  static constexpr std::size_t kMaxSequenceBytes = 16;

  // One for each state: what the next byte does there.
  void FeedGround(std::uint8_t byte, std::vector<Key>& keys);
  void FeedEscape(std::uint8_t byte, std::vector<Key>& keys);
  void FeedSequence(std::uint8_t byte, std::vector<Key>& keys);
  void FeedOverlong(std::uint8_t byte, std::vector<Key>& keys);
  void FeedLinuxFunctionKey(std::uint8_t byte, std::vector<Key>& keys);
  void FeedUtf8(std::uint8_t byte, std::vector<Key>& keys);
  void FeedString(std::uint8_t byte, std::vector<Key>& keys);
  void FeedOldMouseReport(std::uint8_t byte);
  // A sequence that reports the pointer or its mode, taken apart; false for any other.
  bool TakePointerSequence(bool csi, std::uint8_t final_byte);
  // The Alt key with a character, where the PC keyboard has one.
  static void PushAltKey(std::uint8_t byte, std::vector<Key>& keys);

  void StartUtf8(State state, std::uint8_t lead);
  void FinishSequence(std::uint8_t final_byte, std::vector<Key>& keys);

  State state_ = State::kGround;
  std::string held_;  // bytes of the key being decoded: a sequence's parameters, a character
  std::size_t utf8_length_ = 0;
  StringSequenceEnd string_end_;
  std::uint8_t string_introducer_ = 0;
  bool string_has_body_ = false;
  std::vector<PointerReport> pointer_reports_;
};

}  // namespace dampplot
