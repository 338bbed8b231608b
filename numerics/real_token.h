// Where one number of the dialogue's input ends.
#pragma once

namespace dampplot {

// Characters of code 32 or less (blanks, tabs, line ends, control characters) separate numbers.
inline bool IsNumberDelimiter(int code) {
  return code <= 32;
}

}  // namespace dampplot
