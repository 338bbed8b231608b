// The character the console's buffered input gives once input has ended. It is below the
// console, so that the number syntax can stop at it without knowing the console.
#pragma once

namespace dampplot {

// The end-of-input character: ends a ReadReal and stays unread.
inline constexpr int kEndOfInputChar = 26;

}  // namespace dampplot
