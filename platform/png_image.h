// Pictures of the screen as PNG files: the framebuffer written as an indexed picture with the
// standard palette, and pictures read back as palette indices (files written here, or
// screenshots of the window).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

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
// A picture of any size in the same form (an icon, say).
bool WriteIndexedPng(const IndexedImage& image, const std::string& path,
                     std::string* error = nullptr);

// Reads a PNG of any form whose colours are all colours of the standard palette.
std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error = nullptr);

// The framebuffer a picture shows: one of 640x480, or of a whole multiple of that size with
// one colour in every block.
std::optional<Framebuffer> FramebufferFromImage(const IndexedImage& image,
                                                std::string* error = nullptr);
bool ReadFramebufferPng(const std::string& path, Framebuffer& frame, std::string* error = nullptr);

}  // namespace dampplot
