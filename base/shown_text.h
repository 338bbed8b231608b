// Outside text (what was typed, an argument, a variable of the environment, a file's name, a
// library's own words) as a message on a terminal may quote it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dampplot {

// `text` with every byte that is not part of a printable character (a control character, or one
// of a broken or C1 UTF-8 sequence) shown as '?', so that it cannot drive the terminal the
// message lands on.
inline std::string Shown(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead >= 0x20 && lead < 0x7F) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xF4) {
      length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
          length = 0;
          break;
        }
      }
      // U+0080..U+009F are the C1 controls.
      if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        length = 0;
      }
    }
    if (length == 0) {
      shown += '?';
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

}  // namespace dampplot
