// Control sequences, as a terminal sends them: ESC [, parameter bytes, and a final byte that
// names the sequence. Keys without a character come this way (ESC [ 1 ; 5 D is Ctrl+Left), and
// so do a terminal's answers to questions (ESC [ ? 6 2 ; 4 c). The parameters are decimal
// numbers separated by ';', a field left empty standing for the sequence's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dampplot {

inline constexpr std::uint8_t kEscByte = 0x1B;

// A byte that may stand between ESC [ and the final byte (a parameter or an intermediate).
constexpr bool IsCsiParameterByte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
// A byte that ends a control sequence.
constexpr bool IsCsiFinalByte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// String sequences: ESC, one of P (device control), X (start of string), ] (operating system
// command), ^ (privacy message) or _ (application program command), a body of any length, and
// the string terminator ST (ESC \). A terminal's replies come this way (an image protocol's
// answers and errors, a setting's report, a colour); none of their bytes is a key.
constexpr bool IsStringIntroducer(std::uint8_t byte_after_esc) {
  return byte_after_esc == 'P' || byte_after_esc == 'X' || byte_after_esc == ']' ||
         byte_after_esc == '^' || byte_after_esc == '_';
}

// Where a string sequence's body ends, byte by byte after its introducer. An operating system
// command may end with BEL instead of ST; CAN and SUB cancel any string; ESC followed by
// anything but a backslash cuts it, and begins the next escape sequence.
class StringSequenceEnd {
 public:
  enum class Step {
    kInside,  // the byte belongs to the string
    kEnded,   // the byte ended it
    kCut,     // the ESC before this byte ended it: ESC and this byte begin the next sequence
  };
  StringSequenceEnd() = default;
  explicit StringSequenceEnd(std::uint8_t introducer) : bel_ends_(introducer == ']') {}
  Step Feed(std::uint8_t byte);
  // The last byte fed was an ESC that may begin the terminator.
  bool AtEscape() const { return escape_; }

 private:
  bool bel_ends_ = false;
  bool escape_ = false;
};

struct CsiParameters {
  // One of < = > ? before the numbers marks a private sequence (device attributes, mouse
  // reports); '\0' when there is none.
  char private_marker = '\0';
  // One entry for each field: nothing for a field left empty. "" is one empty field.
  std::vector<std::optional<int>> fields;

  // The number in field `index`, or `fallback` where that field is empty or not there.
  int NumberOr(std::size_t index, int fallback) const;
  // The numbers, when every field holds one.
  std::optional<std::vector<int>> AllNumbers() const;
};

// The parameters of a control sequence: the bytes between ESC [ and its final byte. Nothing when
// a field is not a number (an intermediate byte, a sub-parameter's ':', a marker in the middle).
std::optional<CsiParameters> ParseCsiParameters(std::string_view bytes);

}  // namespace dampplot
