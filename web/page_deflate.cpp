// The page's row compressor: the rows are gathered, then deflated by pako (the page loads it when
// a show is asked for), a port of zlib that writes zlib's own bytes for the same choices, so
// that the page's pictures are the bytes dampplot-png writes.
#include <emscripten.h>

#include <string>

#include "devices/png/row_compressor.h"

// clang-format off
EM_JS(int, dampplot_deflate, (const std::uint8_t* rows, int size, int level, int window_bits), {
  Module.deflated = pako.deflate(HEAPU8.subarray(rows, rows + size),
                                 {level: level, windowBits: window_bits, memLevel: 8, strategy: 0});
  return Module.deflated.length;
});

EM_JS(void, dampplot_take_deflated, (std::uint8_t* into), {
  HEAPU8.set(Module.deflated, into);
  Module.deflated = null;
});
// clang-format on

namespace dampplot {

struct RowCompressor::Stream {
  std::string rows;
  int level = 0;
};

RowCompressor::RowCompressor() = default;
RowCompressor::~RowCompressor() = default;

bool RowCompressor::Begin(std::size_t image_bytes, int level) {
  stream_ = std::make_unique<Stream>();
  stream_->rows.reserve(image_bytes);
  stream_->level = level;
  image_bytes_ = image_bytes;
  return true;
}

bool RowCompressor::Add(std::span<const std::uint8_t> row) {
  if (!stream_) return false;
  stream_->rows.append(reinterpret_cast<const char*>(row.data()), row.size());
  return true;
}

std::string RowCompressor::Finish() {
  if (!stream_) return {};
  const std::string& rows = stream_->rows;
  const int size =
      dampplot_deflate(reinterpret_cast<const std::uint8_t*>(rows.data()),
                       static_cast<int>(rows.size()), stream_->level, PngWindowBits(image_bytes_));
  std::string stream(static_cast<std::size_t>(size), '\0');
  dampplot_take_deflated(reinterpret_cast<std::uint8_t*>(stream.data()));
  stream_.reset();
  NarrowPngHeaderWindow(stream, image_bytes_);
  return stream;
}

}  // namespace dampplot
