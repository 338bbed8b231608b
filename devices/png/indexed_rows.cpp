#include "devices/png/indexed_rows.h"

#include <bit>
#include <cstring>
#include <vector>

#include "devices/png/row_compressor.h"

namespace dampplot {
namespace {

std::size_t PackedRowBytes(int width) {
  return (static_cast<std::size_t>(width) + 1) / 2;
}

// Packs `width` indices into `row`, each `scale` times over.
void PackRow(const std::uint8_t* pixels, int width, int scale, std::uint8_t* row) {
  if (scale == 1) {
    // A pair of pixels read as one 16-bit number, the left one in its low byte: a loop the
    // compiler turns into vector instructions.
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
      std::uint16_t pair = 0;
      std::memcpy(&pair, pixels + 2 * i, sizeof pair);
      if constexpr (std::endian::native == std::endian::big)
        pair = static_cast<std::uint16_t>(pair << 8 | pair >> 8);
      row[i] = static_cast<std::uint8_t>((pair & 15u) << 4 | (pair >> 8 & 15u));
    }
    if (width % 2 != 0) row[pairs] = static_cast<std::uint8_t>((pixels[width - 1] & 15u) << 4);
    return;
  }
  std::uint8_t pending = 0;
  bool high = true;  // the next nibble is a byte's high one
  for (int x = 0; x < width; ++x) {
    const auto index = static_cast<std::uint8_t>(pixels[x] & 15u);
    for (int copy = 0; copy < scale; ++copy) {
      if (high) {
        pending = static_cast<std::uint8_t>(index << 4);
      } else {
        *row++ = static_cast<std::uint8_t>(pending | index);
      }
      high = !high;
    }
  }
  if (!high) *row = pending;
}

}  // namespace

std::string CompressedIndexedRows(const std::uint8_t* pixels, int width, int height,
                                  std::size_t stride, int scale, int level) {
  const std::size_t row_bytes = PackedRowBytes(width * scale);
  std::vector<std::uint8_t> row(row_bytes + 1);
  row[0] = kNoFilter;
  RowCompressor rows;
  if (!rows.Begin((row_bytes + 1) * static_cast<std::size_t>(height * scale), level)) return {};
  for (int y = 0; y < height; ++y) {
    PackRow(pixels + static_cast<std::size_t>(y) * stride, width, scale, row.data() + 1);
    for (int copy = 0; copy < scale; ++copy) {
      if (!rows.Add(row)) return {};
    }
  }
  return rows.Finish();
}

}  // namespace dampplot
