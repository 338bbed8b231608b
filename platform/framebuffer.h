// 640x480 pixels of palette indices 0..15, and the standard 16-colour palette.
#pragma once

#include <array>
#include <cstdint>

namespace dampplot {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct Rgb {
  std::uint8_t r, g, b;
};
// 0 black, 1 blue, 4 red, 7 light grey, 10 light green, 14 yellow, 15 white, ...
extern const std::array<Rgb, 16> kStandardPalette;

struct Framebuffer {
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};

  std::uint8_t At(int x, int y) const { return pixels[y * kScreenWidth + x]; }
  std::uint8_t& At(int x, int y) { return pixels[y * kScreenWidth + x]; }
  friend bool operator==(const Framebuffer&, const Framebuffer&) = default;
};

}  // namespace dampplot
