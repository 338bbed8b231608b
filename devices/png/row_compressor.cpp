#include "devices/png/row_compressor.h"

#include <zlib.h>

#include <cstdlib>

#include "devices/png/indexed_rows.h"
#include "platform/memory/prefaulted.h"

namespace dampplot {
namespace {

constexpr int kMemoryLevel = 8;  // zlib's default, and libpng's
constexpr std::size_t kFirstOutput = 16384;

// zlib's working memory for one stream: its window, hash chains and pending output, as zlib's
// documentation counts them, and room for its state, faulted in at once. An allocation past it
// (not made by this zlib) goes to malloc.
class StreamMemory {
 public:
  explicit StreamMemory(int window_bits)
      : memory_((std::size_t{1} << (window_bits + 2)) + (std::size_t{1} << (kMemoryLevel + 9)) +
                kStateRoom) {}

  static voidpf Allocate(voidpf self, uInt items, uInt size) {
    return static_cast<StreamMemory*>(self)->Take(std::size_t{items} * size);
  }
  static void Free(voidpf self, voidpf address) {
    if (!static_cast<StreamMemory*>(self)->Holds(address)) std::free(address);
  }

 private:
  static constexpr std::size_t kStateRoom = 16384;
  static constexpr std::size_t kAlignment = 64;

  void* Take(std::size_t bytes) {
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (memory_.Data() == nullptr || memory_.Size() - used_ < bytes) return std::malloc(bytes);
    void* taken = static_cast<char*>(memory_.Data()) + used_;
    used_ += bytes;
    return taken;
  }
  bool Holds(const void* address) const {
    const auto* byte = static_cast<const char*>(address);
    const auto* base = static_cast<const char*>(memory_.Data());
    return base != nullptr && byte >= base && byte < base + memory_.Size();
  }

  PrefaultedMemory memory_;
  std::size_t used_ = 0;
};

static_assert(kPngFileLevel == Z_BEST_SPEED && kPngSmallestLevel == Z_BEST_COMPRESSION);

}  // namespace

// zlib's stream, and the stream it has written so far.
struct RowCompressor::Stream {
  explicit Stream(int window_bits) : memory(window_bits) {
    z.zalloc = StreamMemory::Allocate;
    z.zfree = StreamMemory::Free;
    z.opaque = &memory;
  }

  StreamMemory memory;
  z_stream z{};
  std::string out = std::string(kFirstOutput, '\0');
  std::size_t used = 0;  // bytes of `out` written so far
  bool failed = false;

  ~Stream() { deflateEnd(&z); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Runs deflate on the input given until it has taken it all (or, finishing, ended the
  // stream), making room for its output as it goes.
  bool Deflate(int flush) {
    for (;;) {
      if (used == out.size()) out.resize(out.size() * 2);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z.avail_out = static_cast<uInt>(out.size() - used);
      const int result = deflate(&z, flush);
      used = out.size() - z.avail_out;
      if (result == Z_STREAM_END) return true;
      if (result != Z_OK && result != Z_BUF_ERROR) return false;
      if (z.avail_in == 0 && z.avail_out != 0 && flush == Z_NO_FLUSH) return true;
    }
  }
};

RowCompressor::RowCompressor() = default;
RowCompressor::~RowCompressor() = default;

bool RowCompressor::Begin(std::size_t image_bytes, int level) {
  const int window_bits = PngWindowBits(image_bytes);
  stream_ = std::make_unique<Stream>(window_bits);
  image_bytes_ = image_bytes;
  if (deflateInit2(&stream_->z, level, Z_DEFLATED, window_bits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    stream_.reset();  // nothing to end: the stream was never made
    return false;
  }
  return true;
}

bool RowCompressor::Add(std::span<const std::uint8_t> row) {
  if (!stream_ || stream_->failed) return false;
  stream_->z.next_in = const_cast<Bytef*>(row.data());
  stream_->z.avail_in = static_cast<uInt>(row.size());
  stream_->failed = !stream_->Deflate(Z_NO_FLUSH);
  return !stream_->failed;
}

std::string RowCompressor::Finish() {
  if (!stream_ || stream_->failed || !stream_->Deflate(Z_FINISH)) {
    stream_.reset();
    return {};
  }
  std::string stream = std::move(stream_->out);
  stream.resize(stream_->used);
  stream_.reset();
  NarrowPngHeaderWindow(stream, image_bytes_);
  return stream;
}

}  // namespace dampplot
