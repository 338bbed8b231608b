#include "devices/terminal/terminal_description.h"

#include <cstdint>

// Last: the terminfo header defines short macros for every capability.
#include <term.h>

namespace dampplot {
namespace {

// Drops the delays a description asks for ("$<50>", "$<5*/>"): the terminal emulators of today
// need none, and the text of one would show on the screen.
std::string WithoutPadding(const char* sequence) {
  std::string bytes;
  for (const char* c = sequence; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = c + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        c = end;
        continue;
      }
    }
    bytes += *c;
  }
  return bytes;
}

}  // namespace

std::string TerminalClearSequence(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != 0) return {};  // not found, or no TERM
  const char* clear = tigetstr("clear");
  // nullptr: the terminal has none; -1: no such string capability.
  const bool present = clear != nullptr && reinterpret_cast<std::intptr_t>(clear) != -1;
  std::string sequence = present ? WithoutPadding(clear) : std::string();
  del_curterm(cur_term);
  return sequence;
}

}  // namespace dampplot
