/*
 * Turns a picture of 4-bit palette indices into a PNG, on an open stream, in a named file or as
 * bytes in memory. The entry points differ in the row packer and the stream they supply, and all
 * of them end in WriteIndexedRows. That function owns the buffers and libpng's structures, while
 * WriteImage makes the drawing calls that may jump out on an error. A failure comes back as false
 * with a reason, or as an empty string from PngBytes.
 */
#include "devices/png/png_image.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace dampplot {
namespace {

// libpng reports a failure by calling OnPngError, which must not return: it jumps back into
// the function that armed `jump`. Those functions hold no object with a destructor.
struct PngFailure {
  std::jmp_buf jump;
  // A copy of libpng's text, cut to 255 characters, so that it can still be read after the jump.
  char message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Does nothing on purpose: with a null handler libpng would print its warnings on standard error.
void OnPngWarning(png_structp, png_const_charp) {}

// Packs row y of the picture into `row`: two 4-bit indices to a byte, the left one in the high
// nibble. The row keeps what the previous call left in it.
using RowPacker = std::function<void(png_uint_32 y, png_bytep row)>;

bool WriteImage(png_structp png, png_infop info, std::FILE* out, png_uint_32 width,
                png_uint_32 height, png_textp texts, int text_count, const RowPacker& pack,
                int level, png_bytep row, PngFailure& failure) {
  // Must come before the libpng calls below, since an error in any of them jumps back here and
  // setjmp then gives a nonzero value.
  if (setjmp(failure.jump) != 0) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kStandardPalette[i].r, kStandardPalette[i].g, kStandardPalette[i].b};
  }
  png_set_PLTE(png, info, palette, 16);
  if (text_count > 0) png_set_text(png, info, texts, text_count);
  png_set_compression_level(png, level);
  // Writes the chunks that precede the pixels, so the header, palette, texts and compression level
  // must be set by now.
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    pack(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

RowPacker IndexedRows(const IndexedImage& image) {
  return [&image](png_uint_32 y, png_bytep row) {
    for (int x = 0; x < image.width; ++x) {
      const auto index = static_cast<png_byte>(image.At(x, static_cast<int>(y)) & 15u);
      // The left pixel overwrites the whole byte, which clears what the previous row left there,
      // and the right one is then added. Indices 5 and 9 give 0x50, then 0x59. The order from left
      // to right therefore matters.
      row[x / 2] = x % 2 == 0 ? static_cast<png_byte>(index << 4)
                              : static_cast<png_byte>(row[x / 2] | index);
    }
  };
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// zlib's fastest level, for files: a third of the time of its default one, for a picture of a
// few KiB more (about 6 instead of 4 for a plot).
bool WriteIndexedRows(png_uint_32 width, png_uint_32 height, const RowPacker& pack,
                      const std::vector<PngText>& texts, std::FILE* out, std::string* error,
                      int level = Z_BEST_SPEED) {
  if (out == nullptr) {
    SetError(error, "no stream to write to");
    return false;
  }
  std::vector<png_text> chunks(texts.size());
  // The chunks only point into `texts`, which must stay unchanged until WriteImage has returned.
  // The casts are there because png_text has non-const pointers.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<png_charp>(texts[i].keyword.c_str());
    chunks[i].text = const_cast<png_charp>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  // Rounded up for an odd width: 5 pixels take 3 bytes, the last with an empty low nibble. The
  // buffer lives here and not in WriteImage, where a jump would skip its destructor.
  std::vector<png_byte> row((std::size_t{width} + 1) / 2);
  PngFailure failure{};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    SetError(error, "out of memory");
    return false;
  }
  const bool written =
      WriteImage(png, info, out, width, height, chunks.data(), static_cast<int>(chunks.size()),
                 pack, level, row.data(), failure);
  // Done on success and failure alike; `failure` is a local of this function, so its message is
  // still there to be reported.
  png_destroy_write_struct(&png, &info);
  if (!written) {
    SetError(error, failure.message);
    return false;
  }
  // stdio may hold the last bytes back, so a full disk can show up only when they are flushed.
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    SetError(error, std::strerror(errno));
    return false;
  }
  return true;
}

// Opens `path`, writes it with `write`, and removes what a failure left behind.
bool WriteFile(const std::string& path, const std::function<bool(std::FILE*, std::string*)>& write,
               std::string* error) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    SetError(error, path + ": " + std::strerror(errno));
    return false;
  }
  std::string reason;
  bool ok = write(out, &reason);
  // Closing can fail too, and then the file is not complete. When the write has already failed,
  // its own reason is kept.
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

}  // namespace

bool WritePng(const Framebuffer& frame, int scale, std::FILE* out, std::string* error,
              const std::vector<PngText>& texts) {
  // Checked before any use of `scale`, which is a divisor in the packer and a factor of the
  // picture's size.
  if (scale < 1 || scale > kMaxPngScale) {
    SetError(error,
             "scale " + std::to_string(scale) + " is not 1 to " + std::to_string(kMaxPngScale));
    return false;
  }
  const RowPacker pack = [&frame, scale](png_uint_32 y, png_bytep row) {
    // Relies on `row` being the same buffer on each call. At scale 3, y = 0 packs screen row 0, y
    // = 1 and 2 send it again, and y = 3 packs row 1.
    if (y % static_cast<png_uint_32>(scale) != 0) return;  // the same screen row again
    const int source_y = static_cast<int>(y) / scale;
    if (scale == 1) {  // the common case: two pixels to a byte, straight
      const std::uint8_t* pixel = &frame.pixels[static_cast<std::size_t>(source_y) * kScreenWidth];
      // Takes the pixels in pairs, so it needs an even kScreenWidth. The mask keeps a value above
      // 15 from spilling into its neighbour's nibble.
      for (int i = 0; i < kScreenWidth / 2; ++i) {
        row[i] = static_cast<png_byte>((pixel[2 * i] & 15u) << 4 | (pixel[2 * i + 1] & 15u));
      }
      return;
    }
    png_uint_32 x = 0;
    for (int source_x = 0; source_x < kScreenWidth; ++source_x) {
      const auto index = static_cast<png_byte>(frame.At(source_x, source_y) & 15u);
      // x runs on across the source pixels, so a block may begin in the middle of a byte. At scale
      // 3, indices 5 and 9 become 0x55, 0x59, 0x99.
      for (int copy = 0; copy < scale; ++copy, ++x) {
        row[x / 2] = x % 2 == 0 ? static_cast<png_byte>(index << 4)
                                : static_cast<png_byte>(row[x / 2] | index);
      }
    }
  };
  return WriteIndexedRows(static_cast<png_uint_32>(kScreenWidth * scale),
                          static_cast<png_uint_32>(kScreenHeight * scale), pack, texts, out, error);
}

bool WritePng(const Framebuffer& frame, int scale, const std::string& path, std::string* error) {
  return WriteFile(
      path,
      [&frame, scale](std::FILE* out, std::string* reason) {
        return WritePng(frame, scale, out, reason);
      },
      error);
}

std::string PngBytes(const IndexedImage& image) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) return {};
  const bool written = WriteIndexedRows(static_cast<png_uint_32>(image.width),
                                        static_cast<png_uint_32>(image.height), IndexedRows(image),
                                        {}, out, nullptr, Z_BEST_COMPRESSION);
  // Must come before `buffer` and `size` are used: open_memstream brings them up to date only on a
  // flush or close. The buffer then belongs to the caller, also after a failed write, hence the
  // free on both paths.
  std::fclose(out);
  std::string bytes = written ? std::string(buffer, size) : std::string();
  std::free(buffer);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream's buffer
  return bytes;
}

}  // namespace dampplot
