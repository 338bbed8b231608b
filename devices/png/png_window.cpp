#include "devices/png/row_compressor.h"

namespace dampplot {
namespace {

constexpr int kLargestWindowBits = 15;
// Pictures up to this size are given a smaller window, and say so in the stream's header.
constexpr std::size_t kSmallImageBytes = 16384;
// What deflate looks ahead beyond its window (zlib's MIN_LOOKAHEAD).
constexpr std::size_t kLookahead = 262;
constexpr unsigned kDeflateMethod = 8;  // the low half of a zlib stream's first byte

}  // namespace

// The smallest window whose half still does not hold a small picture whole.
int PngWindowBits(std::size_t image_bytes) {
  int bits = kLargestWindowBits;
  if (image_bytes <= kSmallImageBytes) {
    std::size_t half_window = std::size_t{1} << (bits - 1);
    while (image_bytes + kLookahead <= half_window) {
      half_window >>= 1;
      --bits;
    }
  }
  return bits;
}

// The header names the smallest window that holds a small picture, which may be smaller than
// zlib's smallest (256 bytes); its check bits follow.
void NarrowPngHeaderWindow(std::string& stream, std::size_t image_bytes) {
  if (image_bytes > kSmallImageBytes || stream.size() < 2) return;
  unsigned cmf = static_cast<std::uint8_t>(stream[0]);
  if ((cmf & 0x0fu) != kDeflateMethod || (cmf & 0xf0u) > 0x70u) return;
  unsigned info = cmf >> 4;
  std::size_t half_window = std::size_t{1} << (info + 7);
  if (image_bytes > half_window) return;
  do {
    half_window >>= 1;
    --info;
  } while (info > 0 && image_bytes <= half_window);
  cmf = (cmf & 0x0fu) | (info << 4);
  unsigned flags = static_cast<std::uint8_t>(stream[1]) & 0xe0u;
  flags += 0x1fu - ((cmf << 8) + flags) % 0x1fu;
  stream[0] = static_cast<char>(cmf);
  stream[1] = static_cast<char>(flags);
}

}  // namespace dampplot
