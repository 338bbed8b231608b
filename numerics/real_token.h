// Where one number of the dialogue's input begins and ends, for ReadReal on the console and on a
// plain string alike.
#pragma once

#include <cstddef>
#include <string>

namespace dampplot {

// ReadReal collects at most this many characters of one number.
inline constexpr std::size_t kMaxNumberChars = 64;

// Characters of code 32 or less (blanks, tabs, line ends, control characters) separate numbers.
inline bool IsNumberDelimiter(int code) {
  return code <= 32;
}

// The blanks before a number are skipped up to the end-of-input character, which ends the number
// empty and stays unread.
inline bool IsSkippedBeforeNumber(int code, int end_of_input) {
  return code != end_of_input && IsNumberDelimiter(code);
}

// The characters of the next number in `source`, which gives Peek() (the next character's code),
// Next() (moves past it) and kEndOfInput (the end-of-input character, which Peek() gives once its
// input has ended). The delimiter after the number stays unread.
template <typename Source>
std::string CollectNumberToken(Source& source) {
  while (IsSkippedBeforeNumber(source.Peek(), Source::kEndOfInput)) source.Next();
  std::string token;
  while (token.size() < kMaxNumberChars && !IsNumberDelimiter(source.Peek())) {
    token.push_back(static_cast<char>(source.Peek()));
    source.Next();
  }
  return token;
}

}  // namespace dampplot
