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
  struct Stream;
  bool Deflate(int flush);

  std::unique_ptr<Stream> stream_;
  std::string out_;
  std::size_t used_ = 0;  // bytes of out_ written so far
  std::size_t image_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace dampplot
