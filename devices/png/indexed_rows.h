// The rows of an indexed picture as PNG compresses them: two 4-bit palette indices to a byte, the
// left one in the high nibble, each row after its filter byte, in one zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dampplot {

// zlib's fastest level (Z_BEST_SPEED), for files: a third of the time of its default one, for a
// picture of a few KiB more (about 6 instead of 4 for a plot).
inline constexpr int kPngFileLevel = 1;
// zlib's best compression (Z_BEST_COMPRESSION), for bytes sent elsewhere or kept (an icon).
inline constexpr int kPngSmallestLevel = 9;

// The zlib stream of `width` x `height` indices (rows `stride` apart), each pixel made a `scale` x
// `scale` block, at zlib's `level`, as libpng makes it; empty when memory is short.
std::string CompressedIndexedRows(const std::uint8_t* pixels, int width, int height,
                                  std::size_t stride, int scale, int level);

}  // namespace dampplot
