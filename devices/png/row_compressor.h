// The zlib stream of a picture's rows, each row after its filter byte, made with the choices
// libpng makes for an indexed picture (no filtering, the default strategy, the smallest window
// that holds a small picture), so the stream is the one libpng would write at the same level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace dampplot {

// The filter byte of an unfiltered row, the one filter libpng uses for indexed pictures.
inline constexpr std::uint8_t kNoFilter = 0;

// libpng's choices for rows of `image_bytes` in all: the window's bits (smaller for a small
// picture), and the stream's header changed to name the smallest window that holds them. Both
// compressors take them: zlib's here (row_compressor.cpp), the page's (web/).
int PngWindowBits(std::size_t image_bytes);
void NarrowPngHeaderWindow(std::string& stream, std::size_t image_bytes);

class RowCompressor {
 public:
  RowCompressor();
  ~RowCompressor();
  RowCompressor(const RowCompressor&) = delete;
  RowCompressor& operator=(const RowCompressor&) = delete;

  // Starts a stream at zlib's `level` for rows that hold `image_bytes` in all, filter bytes
  // included. False when memory is short.
  bool Begin(std::size_t image_bytes, int level);
  // Adds a row, its filter byte first. False when memory is short.
  bool Add(std::span<const std::uint8_t> row);
  // Ends the stream and gives it; empty when memory was short.
  std::string Finish();

 private:
  // The compressor's own state: zlib's stream (row_compressor.cpp), or the page's rows.
  struct Stream;

  std::unique_ptr<Stream> stream_;
  std::size_t image_bytes_ = 0;
};

}  // namespace dampplot
