// Rectangles of the screen and what a picture holds inside them.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/graphics/framebuffer.h"

namespace dampplot {

// The palette numbers the screens must use, written out here so the tests do not take them from
// the code under test.
namespace expected_colors {
constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kRed = 4;
constexpr int kGrey = 7;
constexpr int kGreen = 10;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
}  // namespace expected_colors

struct Box {
  int x0, y0, x1, y1;  // inclusive
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The cells a text covers with its top-left corner at (x, y), 8 x 8 pixels per character at size
// 1.
inline Box TextBox(int x, int y, std::string_view text, int size = 1) {
  const int cell = 8 * size;
  return {x, y, x + cell * static_cast<int>(text.size()) - 1, y + cell - 1};
}

inline int CountColour(const Framebuffer& frame, const Box& box, int colour) {
  int count = 0;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) count += frame.At(x, y) == colour ? 1 : 0;
  }
  return count;
}

inline constexpr Box kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

struct Pixel {
  int x, y, colour;
  friend std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.x << ", " << p.y << ") colour " << p.colour;
  }
};

// Every pixel of `box` for which `stray` holds, at most `limit` of them.
inline std::vector<Pixel> FindPixels(const Framebuffer& frame, const Box& box,
                                     const std::function<bool(int x, int y, int colour)>& stray,
                                     std::size_t limit = 5) {
  std::vector<Pixel> found;
  for (int y = box.y0; y <= box.y1 && found.size() < limit; ++y) {
    for (int x = box.x0; x <= box.x1 && found.size() < limit; ++x) {
      if (stray(x, y, frame.At(x, y))) found.push_back({x, y, frame.At(x, y)});
    }
  }
  return found;
}

}  // namespace dampplot
