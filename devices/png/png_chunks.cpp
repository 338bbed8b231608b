#include "devices/png/png_chunks.h"

#include <zlib.h>

#include <algorithm>

namespace dampplot {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
// libpng's output buffer, whose every filling it writes as one IDAT chunk.
constexpr std::size_t kImageDataChunk = 8192;

}  // namespace

void AppendBigEndian32(std::string& out, std::uint32_t value) {
  const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                        static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, sizeof bytes);
}

void AppendBigEndian16(std::string& out, std::uint16_t value) {
  const char bytes[] = {static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, sizeof bytes);
}

PngFile::PngFile() : bytes_(kSignature) {}

void PngFile::Chunk(std::string_view type, std::string_view data) {
  AppendBigEndian32(bytes_, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed = bytes_.size();
  bytes_.append(type).append(data);
  const auto* checked = reinterpret_cast<const Bytef*>(bytes_.data() + typed);
  AppendBigEndian32(bytes_, static_cast<std::uint32_t>(
                                crc32(0, checked, static_cast<uInt>(type.size() + data.size()))));
}

void PngFile::Header(std::uint32_t width, std::uint32_t height, int bit_depth) {
  std::string header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  // Bit depth, colour type, then deflate compression, adaptive filtering, no interlace: all 0.
  header += {static_cast<char>(bit_depth), static_cast<char>(kPngPaletteColour), 0, 0, 0};
  Chunk("IHDR", header);
}

void PngFile::Text(std::string_view keyword, std::string_view text) {
  std::string data(keyword);
  data += '\0';
  data += text;
  Chunk("tEXt", data);
}

void PngFile::ImageData(std::string_view compressed) {
  do {
    const std::size_t size = std::min(compressed.size(), kImageDataChunk);
    Chunk("IDAT", compressed.substr(0, size));
    compressed.remove_prefix(size);
  } while (!compressed.empty());
}

}  // namespace dampplot
