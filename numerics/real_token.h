// Where one number of the dialogue's input ends.
#pragma once

#include "platform/end_of_input.h"

namespace dampplot {

// Characters of code 32 or less (blanks, tabs, line ends, control characters) separate numbers.
inline bool IsNumberDelimiter(int code) {
  return code <= 32;
}

// The blanks before a number are skipped up to the end-of-input character, which ends the number
// empty and stays unread.
inline bool IsSkippedBeforeNumber(int code) {
  return code != kEndOfInputChar && IsNumberDelimiter(code);
}

}  // namespace dampplot
