#include "devices/png/row_compressor.h"

#include <zlib.h>

namespace dampplot {
namespace {

constexpr int kLargestWindowBits = 15;
constexpr int kMemoryLevel = 8;  // zlib's default, and libpng's
// Pictures up to this size are given a smaller window, and say so in the stream's header.
constexpr std::size_t kSmallImageBytes = 16384;
// What deflate looks ahead beyond its window (zlib's MIN_LOOKAHEAD).
constexpr std::size_t kLookahead = 262;
constexpr std::size_t kFirstOutput = 16384;

// The smallest window whose half still does not hold a small picture whole.
int WindowBitsFor(std::size_t image_bytes) {
  int bits = kLargestWindowBits;
  if (image_bytes <= kSmallImageBytes) {
    std::size_t half_window = std::size_t{1} << (bits - 1);
    while (image_bytes + kLookahead <= half_window) {
      half_window >>= 1;
      --bits;
    }
  }
  return bits;
}

// The header of the stream names the smallest window that holds a small picture, which may be
// smaller than zlib's smallest (256 bytes); its check bits follow.
void NarrowHeaderWindow(std::string& stream, std::size_t image_bytes) {
  if (image_bytes > kSmallImageBytes || stream.size() < 2) return;
  unsigned cmf = static_cast<std::uint8_t>(stream[0]);
  if ((cmf & 0x0fu) != Z_DEFLATED || (cmf & 0xf0u) > 0x70u) return;
  unsigned info = cmf >> 4;
  std::size_t half_window = std::size_t{1} << (info + 7);
  if (image_bytes > half_window) return;
  do {
    half_window >>= 1;
    --info;
  } while (info > 0 && image_bytes <= half_window);
  cmf = (cmf & 0x0fu) | (info << 4);
  unsigned flags = static_cast<std::uint8_t>(stream[1]) & 0xe0u;
  flags += 0x1fu - ((cmf << 8) + flags) % 0x1fu;
  stream[0] = static_cast<char>(cmf);
  stream[1] = static_cast<char>(flags);
}

}  // namespace

struct RowCompressor::Stream {
  z_stream z{};
};

RowCompressor::RowCompressor() = default;

RowCompressor::~RowCompressor() {
  if (stream_) deflateEnd(&stream_->z);
}

bool RowCompressor::Begin(std::size_t image_bytes, int level) {
  if (stream_) deflateEnd(&stream_->z);
  stream_ = std::make_unique<Stream>();
  image_bytes_ = image_bytes;
  used_ = 0;
  out_.resize(kFirstOutput);
  failed_ = deflateInit2(&stream_->z, level, Z_DEFLATED, WindowBitsFor(image_bytes), kMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK;
  if (failed_) stream_.reset();
  return !failed_;
}

bool RowCompressor::Deflate(int flush) {
  z_stream& z = stream_->z;
  for (;;) {
    if (used_ == out_.size()) out_.resize(out_.size() * 2);
    z.next_out = reinterpret_cast<Bytef*>(out_.data() + used_);
    z.avail_out = static_cast<uInt>(out_.size() - used_);
    const int result = deflate(&z, flush);
    used_ = out_.size() - z.avail_out;
    if (result == Z_STREAM_END) return true;
    if (result != Z_OK && result != Z_BUF_ERROR) return false;
    if (z.avail_in == 0 && z.avail_out != 0 && flush == Z_NO_FLUSH) return true;
  }
}

bool RowCompressor::Add(std::span<const std::uint8_t> row) {
  if (failed_ || !stream_) return false;
  stream_->z.next_in = const_cast<Bytef*>(row.data());
  stream_->z.avail_in = static_cast<uInt>(row.size());
  failed_ = !Deflate(Z_NO_FLUSH);
  return !failed_;
}

std::string RowCompressor::Finish() {
  if (failed_ || !stream_ || !Deflate(Z_FINISH)) {
    failed_ = true;
    return {};
  }
  out_.resize(used_);
  NarrowHeaderWindow(out_, image_bytes_);
  deflateEnd(&stream_->z);
  stream_.reset();
  return std::move(out_);
}

}  // namespace dampplot
