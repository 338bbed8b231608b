#include "devices/png/png_image.h"

#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "devices/png/png_chunks.h"
#include "devices/png/png_palette.h"
#include "devices/png/row_compressor.h"

namespace dampplot {
namespace {

constexpr int kIndexBits = 4;  // two pixels to a byte, the left one in the high nibble

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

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

// The file of a picture of `width` x `height` indices (rows `stride` apart), each pixel made a
// `scale` x `scale` block; empty when memory is short.
std::string IndexedFile(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                        int scale, int level, const std::vector<PngText>& texts) {
  const int out_width = width * scale;
  const int out_height = height * scale;
  const std::size_t row_bytes = PackedRowBytes(out_width);
  std::vector<std::uint8_t> row(row_bytes + 1);
  row[0] = kNoFilter;
  RowCompressor rows;
  if (!rows.Begin((row_bytes + 1) * static_cast<std::size_t>(out_height), level)) return {};
  for (int y = 0; y < height; ++y) {
    PackRow(pixels + static_cast<std::size_t>(y) * stride, width, scale, row.data() + 1);
    for (int copy = 0; copy < scale; ++copy) {
      if (!rows.Add(row)) return {};
    }
  }
  const std::string compressed = rows.Finish();
  if (compressed.empty()) return {};

  PngFile file;
  file.Header(static_cast<std::uint32_t>(out_width), static_cast<std::uint32_t>(out_height),
              kIndexBits);
  file.Chunk("PLTE", StandardPaletteChunk());
  for (const PngText& text : texts) file.Text(text.keyword, text.text);
  file.ImageData(compressed);
  file.End();
  return file.TakeBytes();
}

// zlib's fastest level, for files: a third of the time of its default one, for a picture of a
// few KiB more (about 6 instead of 4 for a plot).
std::string FramebufferFile(const Framebuffer& frame, int scale,
                            const std::vector<PngText>& texts) {
  return IndexedFile(frame.pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, scale,
                     Z_BEST_SPEED, texts);
}

}  // namespace

bool WritePng(const Framebuffer& frame, int scale, std::FILE* out, std::string* error,
              const std::vector<PngText>& texts) {
  if (scale < 1 || scale > kMaxPngScale) {
    SetError(error,
             "scale " + std::to_string(scale) + " is not 1 to " + std::to_string(kMaxPngScale));
    return false;
  }
  if (out == nullptr) {
    SetError(error, "no stream to write to");
    return false;
  }
  std::string bytes;
  try {
    bytes = FramebufferFile(frame, scale, texts);
  } catch (const std::bad_alloc&) {
    bytes.clear();
  }
  if (bytes.empty()) {
    SetError(error, "out of memory");
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0 ||
      std::ferror(out) != 0) {
    SetError(error, std::strerror(errno));
    return false;
  }
  return true;
}

bool WritePng(const Framebuffer& frame, int scale, const std::string& path, std::string* error) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    SetError(error, path + ": " + std::strerror(errno));
    return false;
  }
  std::string reason;
  bool ok = WritePng(frame, scale, out, &reason);
  if (std::fclose(out) != 0 && ok) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    std::remove(path.c_str());
    SetError(error, path + ": " + reason);
  }
  return ok;
}

std::string PngBytes(const IndexedImage& image) {
  try {
    return IndexedFile(image.pixels.data(), image.width, image.height,
                       static_cast<std::size_t>(image.width), 1, Z_BEST_COMPRESSION, {});
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace dampplot
