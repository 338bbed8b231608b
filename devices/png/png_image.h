// Pictures of the screen as PNG files: the framebuffer, or a picture of palette indices, written
// as an indexed picture with the standard palette. The tests read them back
// (tests/support/png_reading.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/framebuffer.h"

namespace dampplot {

inline constexpr int kMaxPngScale = 16;

// A picture as indices of the standard palette, row by row from the top.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A text chunk of a picture: a keyword of 1 to 79 Latin-1 characters and its text.
struct PngText {
  std::string keyword;
  std::string text;
};

// Writes `frame` as an indexed PNG with the standard palette, each pixel a `scale` x `scale`
// block (1..kMaxPngScale), with `texts` as its text chunks. False on failure, with the reason in
// `*error` when one is given. The stream is flushed and stays open; a file left unfinished by a
// failure is removed.
bool WritePng(const Framebuffer& frame, int scale, std::FILE* out, std::string* error = nullptr,
              const std::vector<PngText>& texts = {});
bool WritePng(const Framebuffer& frame, int scale, const std::string& path,
              std::string* error = nullptr);
// A picture of any size in the same form, as the bytes of a PNG file at zlib's best
// compression (for sending elsewhere, or an icon); empty when memory is short.
std::string PngBytes(const IndexedImage& image);

}  // namespace dampplot
