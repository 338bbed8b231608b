// The bytes of a PNG file built up in memory: the signature, then chunks, each with its length
// and CRC, so that a file is written with one call and a failure leaves nothing half-written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dampplot {

// The pictures written here: 4-bit indices into the standard palette.
inline constexpr std::uint8_t kPngPaletteColour = 3;
inline constexpr int kPngIndexBits = 4;

class PngFile {
 public:
  PngFile();

  // Appends chunk `type` (four letters) holding `data`.
  void Chunk(std::string_view type, std::string_view data);
  // The header of an indexed picture, not interlaced, and the standard palette.
  void IndexedHeader(std::uint32_t width, std::uint32_t height);
  // A tEXt chunk: a keyword of 1 to 79 Latin-1 characters and its text.
  void Text(std::string_view keyword, std::string_view text);
  // A zlib stream as IDAT chunks of at most 8192 bytes each, as libpng splits them.
  void ImageData(std::string_view compressed);
  void End() { Chunk("IEND", {}); }
  // Chunks made elsewhere (AppendPngChunk), as they stand.
  void Chunks(std::string_view chunks) { bytes_.append(chunks); }

  const std::string& Bytes() const { return bytes_; }
  std::string&& TakeBytes() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Appends chunk `type` (four letters) holding `data`, with its length and CRC, to `out`.
void AppendPngChunk(std::string& out, std::string_view type, std::string_view data);

// `value` as four bytes, the most significant first, as PNG numbers are written.
void AppendBigEndian32(std::string& out, std::uint32_t value);
void AppendBigEndian16(std::string& out, std::uint16_t value);

}  // namespace dampplot
