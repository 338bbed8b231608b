/*
 * Builds a PNG in one string that starts with the signature and grows chunk by chunk. PngFile's
 * methods prepare a chunk's data, and AppendPngChunk frames it with its length and CRC. The order
 * of the calls is the order in the file and is not checked, so the caller gives the header first,
 * then the image data, and the end last.
 */
#include "devices/png/png_chunks.h"

#include <algorithm>
#include <array>

#include "platform/graphics/framebuffer.h"

namespace dampplot {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
// libpng's output buffer, whose every filling it writes as one IDAT chunk.
constexpr std::size_t kImageDataChunk = 8192;

// The CRC of PNG's chunks (ISO 3309, reflected, polynomial 0xEDB88320), a table entry per byte.
std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight steps, one per bit: entry 128 shifts down to 1 in seven, and the eighth makes it
    // 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::uint32_t Crc(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> kTable = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    c = kTable[(c ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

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
  // The CRC covers the type and the data but not the length, so its start is marked after the
  // length.
  const std::size_t typed = out.size();
  out.append(type).append(data);
  AppendBigEndian32(out, Crc(std::string_view(out).substr(typed)));
}

void PngFile::Chunk(std::string_view type, std::string_view data) {
  AppendPngChunk(bytes_, type, data);
}

void PngFile::IndexedHeader(std::uint32_t width, std::uint32_t height) {
  std::string header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  // Bit depth, colour type, then deflate compression, adaptive filtering, no interlace: all 0.
  header.append(5, '\0');
  // Width and height fill bytes 0 to 7, which puts these two at 8 and 9.
  header[8] = static_cast<char>(kPngIndexBits);
  header[9] = static_cast<char>(kPngPaletteColour);
  Chunk("IHDR", header);
  std::string palette(3 * kStandardPalette.size(), '\0');
  for (std::size_t i = 0; i < kStandardPalette.size(); ++i) {
    palette[3 * i] = static_cast<char>(kStandardPalette[i].r);
    palette[3 * i + 1] = static_cast<char>(kStandardPalette[i].g);
    palette[3 * i + 2] = static_cast<char>(kStandardPalette[i].b);
  }
  Chunk("PLTE", palette);
}

void PngFile::Text(std::string_view keyword, std::string_view text) {
  std::string data(keyword);
  // The zero byte ends the keyword, so the keyword itself must hold none.
  data += '\0';
  data += text;
  Chunk("tEXt", data);
}

void PngFile::ImageData(std::string_view compressed) {
  // Runs at least once, so an empty stream still gives one empty chunk; 20000 bytes give chunks of
  // 8192, 8192 and 3616.
  do {
    const std::size_t size = std::min(compressed.size(), kImageDataChunk);
    Chunk("IDAT", compressed.substr(0, size));
    compressed.remove_prefix(size);
  } while (!compressed.empty());
}

}  // namespace dampplot
