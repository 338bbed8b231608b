// What the terminal on a descriptor can do, from its own description (terminfo, for the
// terminal TERM names).
#pragma once

#include <string>

namespace dampplot {

// The bytes that clear the terminal's screen and put the cursor top left, without padding; empty
// when the terminal has no such sequence, or TERM names no terminal described here.
std::string TerminalClearSequence(int fd);

}  // namespace dampplot
