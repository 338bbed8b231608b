/*
 * Turns palette indices into a complete PNG in memory and, for a framebuffer, writes it to a
 * stream or a path. Both uses meet in IndexedFile, which compresses the rows first and then adds
 * the chunks in file order. The path version of WritePng opens the file and hands it to the stream
 * version. An empty string stands for a lack of memory, whether the compressor reported it or an
 * allocation threw.
 */
#include "devices/png/png_image.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "devices/png/indexed_rows.h"
#include "devices/png/png_chunks.h"

namespace dampplot {
namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// The file of a picture of `width` x `height` indices (rows `stride` apart), each pixel made a
// `scale` x `scale` block; empty when memory is short.
std::string IndexedFile(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                        int scale, int level, const std::vector<PngText>& texts) {
  const std::string compressed = CompressedIndexedRows(pixels, width, height, stride, scale, level);
  if (compressed.empty()) return {};

  PngFile file;
  // The header states the size after scaling: 100 pixels at scale 3 are 300.
  file.IndexedHeader(static_cast<std::uint32_t>(width * scale),
                     static_cast<std::uint32_t>(height * scale));
  for (const PngText& text : texts) file.Text(text.keyword, text.text);
  file.ImageData(compressed);
  file.End();
  return file.TakeBytes();
}

std::string FramebufferFile(const Framebuffer& frame, int scale,
                            const std::vector<PngText>& texts) {
  return IndexedFile(frame.pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth, scale,
                     kPngFileLevel, texts);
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
    // Growing the file's string can also throw; emptied, the result takes the same path as a
    // compressor's failure.
    bytes.clear();
  }
  if (bytes.empty()) {
    SetError(error, "out of memory");
    return false;
  }
  // Flushing here brings out errors on bytes still buffered by stdio, while errno can still give
  // the reason.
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
  // Closing comes first in the condition so that it happens after a failure too; an earlier reason
  // is kept over the one from closing.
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
                       static_cast<std::size_t>(image.width), 1, kPngSmallestLevel, {});
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace dampplot
