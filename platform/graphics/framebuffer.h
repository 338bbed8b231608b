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

// The palette colours the screens use, by name, as SetColor takes them.
namespace colors {
inline constexpr std::int16_t kBlack = 0;
inline constexpr std::int16_t kBlue = 1;
inline constexpr std::int16_t kRed = 4;
inline constexpr std::int16_t kLightGrey = 7;
inline constexpr std::int16_t kLightGreen = 10;
inline constexpr std::int16_t kYellow = 14;
inline constexpr std::int16_t kWhite = 15;
}  // namespace colors

struct Framebuffer {
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};

  std::uint8_t At(int x, int y) const { return pixels[y * kScreenWidth + x]; }
  std::uint8_t& At(int x, int y) { return pixels[y * kScreenWidth + x]; }
  friend bool operator==(const Framebuffer&, const Framebuffer&) = default;
};

}  // namespace dampplot
