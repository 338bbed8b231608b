#include "devices/png/png_chunks.h"

#include <zlib.h>

#include <algorithm>

#include "platform/graphics/framebuffer.h"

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

void AppendPngChunk(std::string& out, std::string_view type, std::string_view data) {
  AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed = out.size();
  out.append(type).append(data);
  const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typed);
  AppendBigEndian32(out, static_cast<std::uint32_t>(
                             crc32(0, checked, static_cast<uInt>(type.size() + data.size()))));
}

void PngFile::Chunk(std::string_view type, std::string_view data) {
  AppendPngChunk(bytes_, type, data);
}

void PngFile::IndexedHeader(std::uint32_t width, std::uint32_t height) {
  std::string header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  // Bit depth, colour type, then deflate compression, adaptive filtering, no interlace: all 0.
  header += {static_cast<char>(kPngIndexBits), static_cast<char>(kPngPaletteColour), 0, 0, 0};
  Chunk("IHDR", header);
  std::string palette;
  for (const Rgb& colour : kStandardPalette) {
    palette +=
        {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
  }
  Chunk("PLTE", palette);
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
