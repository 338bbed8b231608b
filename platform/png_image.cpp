/*
 * Turns pictures of the screen into 4-bit palette PNGs through libpng, and PNGs back into palette
 * indices. Both writing paths meet in WriteIndexedRows, which asks a RowPacker for one packed row
 * at a time, so an enlarged framebuffer and a plain indexed picture share one encoder. Reading
 * takes two steps: decode to RGB and match the colours against kStandardPalette, then shrink
 * blocks of equal pixels to single framebuffer pixels. A libpng failure travels through a
 * PngFailure in the caller's frame, and the reason ends up in the optional error string.
 */
#include "platform/png_image.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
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
  // Carries the reason across the jump, since libpng's own stack frames are gone once control is
  // back. A longer text is cut to 255 characters.
  char message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Warnings are dropped and the work goes on; libpng's default handler would print them to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// Packs row y of the picture into `row`: two 4-bit indices to a byte, the left one in the high
// nibble. The row keeps what the previous call left in it.
using RowPacker = std::function<void(png_uint_32 y, png_bytep row)>;

// False after a libpng failure, with the reason in `failure`. The structs, the row buffer and the
// texts belong to the caller, which releases them on either outcome.
bool WriteImage(png_structp png, png_infop info, std::FILE* out, png_uint_32 width,
                png_uint_32 height, png_textp texts, int text_count, const RowPacker& pack,
                png_bytep row, PngFailure& failure) {
  if (setjmp(failure.jump) != 0) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kStandardPalette[i].r, kStandardPalette[i].g, kStandardPalette[i].b};
  }
  png_set_PLTE(png, info, palette, 16);
  // Texts set before png_write_info are written ahead of the pixel rows.
  if (text_count > 0) png_set_text(png, info, texts, text_count);
  // zlib's fastest level: a third of the time of its default one, for a picture of a few KiB
  // more (about 6 instead of 4 for a plot).
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    // The packer gets the same buffer for each row, so it can repeat the previous row by leaving
    // the buffer alone.
    pack(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

bool ReadHeader(png_structp png, png_infop info, std::FILE* in, png_uint_32& width,
                png_uint_32& height, PngFailure& failure) {
  if (setjmp(failure.jump) != 0) return false;
  png_init_io(png, in);
  // The caller has already read the 8 signature bytes from the stream, so libpng must not look for
  // them again.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  // Whatever the file's own form, read it as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // From here on `info` describes the converted rows; the channel count and row size asked for
  // below would otherwise be those of the file's own form.
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  // The caller sizes its buffer as width * 3 bytes a row, so a row of another size would not fit
  // it.
  if (png_get_channels(png, info) != 3 || png_get_rowbytes(png, info) != width * 3) {
    std::snprintf(failure.message, sizeof failure.message, "unexpected pixel layout");
    return false;
  }
  return true;
}

bool ReadImage(png_structp png, png_bytepp rows, PngFailure& failure) {
  // Needs a jump of its own: the one armed in ReadHeader became invalid when that function
  // returned.
  if (setjmp(failure.jump) != 0) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// Exact match with no nearest colour: -1 when none of the 16 entries has these three bytes.
int PaletteIndex(const png_byte* rgb) {
  for (int i = 0; i < 16; ++i) {
    if (kStandardPalette[i].r == rgb[0] && kStandardPalette[i].g == rgb[1] &&
        kStandardPalette[i].b == rgb[2]) {
      return i;
    }
  }
  return -1;
}

std::string Describe(const std::string& what, int x, int y) {
  return what + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

bool WriteIndexedRows(png_uint_32 width, png_uint_32 height, const RowPacker& pack,
                      const std::vector<PngText>& texts, std::FILE* out, std::string* error) {
  if (out == nullptr) {
    SetError(error, "no stream to write to");
    return false;
  }
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    // The chunks borrow the strings of `texts`, which outlive the write. The casts are needed
    // because png_text has non-const pointers.
    chunks[i].key = const_cast<png_charp>(texts[i].keyword.c_str());
    chunks[i].text = const_cast<png_charp>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  // Two pixels to a byte, rounded up: 5 pixels take (5 + 1) / 2 = 3 bytes.
  std::vector<png_byte> row((std::size_t{width} + 1) / 2);
  PngFailure failure{};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // `info` is null when either struct could not be made, so one test covers both.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    SetError(error, "out of memory");
    return false;
  }
  const bool written = WriteImage(png, info, out, width, height, chunks.data(),
                                  static_cast<int>(chunks.size()), pack, row.data(), failure);
  png_destroy_write_struct(&png, &info);
  if (!written) {
    SetError(error, failure.message);
    return false;
  }
  // Output may still sit in stdio's buffer, so a full disk may first show up at this flush.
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
  // A write error can surface as late as the close. The reason of an earlier failure is kept in
  // preference to this one.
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
  if (scale < 1 || scale > kMaxPngScale) {
    SetError(error,
             "scale " + std::to_string(scale) + " is not 1 to " + std::to_string(kMaxPngScale));
    return false;
  }
  // With scale 3, row 0 is packed and rows 1 and 2 reuse the buffer. Two neighbouring pixels of
  // colours 5 and 9 become the nibbles 5 5 5 9 9 9, that is the bytes 0x55, 0x59, 0x99.
  const RowPacker pack = [&frame, scale](png_uint_32 y, png_bytep row) {
    if (y % static_cast<png_uint_32>(scale) != 0) return;  // the same screen row again
    const int source_y = static_cast<int>(y) / scale;
    png_uint_32 x = 0;
    for (int source_x = 0; source_x < kScreenWidth; ++source_x) {
      const auto index = static_cast<png_byte>(frame.At(source_x, source_y) & 15u);
      for (int copy = 0; copy < scale; ++copy, ++x) {
        // An even x overwrites the whole byte, clearing what an earlier row left there; the odd x
        // then adds its nibble with OR. The row must therefore be filled from left to right.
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

bool WriteIndexedPng(const IndexedImage& image, const std::string& path, std::string* error) {
  // IndexedImage::At does not check its position, so the pixel count has to be right before the
  // packer runs. The cast keeps the product from being taken in int.
  if (image.width < 1 || image.height < 1 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    SetError(error, path + ": a picture of " + std::to_string(image.width) + "x" +
                        std::to_string(image.height) + " needs as many pixels");
    return false;
  }
  const RowPacker pack = [&image](png_uint_32 y, png_bytep row) {
    for (int x = 0; x < image.width; ++x) {
      // An index above 15 keeps its low four bits (17 becomes 1), so it cannot spill into the left
      // neighbour's nibble.
      const auto index = static_cast<png_byte>(image.At(x, static_cast<int>(y)) & 15u);
      row[x / 2] = x % 2 == 0 ? static_cast<png_byte>(index << 4)
                              : static_cast<png_byte>(row[x / 2] | index);
    }
  };
  return WriteFile(
      path,
      [&image, &pack](std::FILE* out, std::string* reason) {
        return WriteIndexedRows(static_cast<png_uint_32>(image.width),
                                static_cast<png_uint_32>(image.height), pack, {}, out, reason);
      },
      error);
}

// Decodes the whole picture before mapping it, so the libpng structs and the file are already
// released when a colour outside the palette makes it give up.
std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    SetError(error, path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, in) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    std::fclose(in);
    SetError(error, path + ": not a PNG file");
    return std::nullopt;
  }
  PngFailure failure{};
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::fclose(in);
    SetError(error, "out of memory");
    return std::nullopt;
  }
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgb;
  std::vector<png_bytep> rows;
  bool ok = ReadHeader(png, info, in, width, height, failure);
  // The size comes from the file, so it is limited before memory is taken for it: 10240x7680 at
  // the most, which is 235,929,600 bytes of RGB.
  if (ok && (width > kScreenWidth * kMaxPngScale || height > kScreenHeight * kMaxPngScale)) {
    std::snprintf(failure.message, sizeof failure.message, "a picture of %ux%u is too large", width,
                  height);
    ok = false;
  }
  if (ok) {
    rgb.resize(std::size_t{width} * 3 * height);
    rows.resize(height);
    // These pointers lead into `rgb`, which must not be resized from here on; the mapping below
    // still reads through them.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgb.data() + std::size_t{y} * width * 3;
    ok = ReadImage(png, rows.data(), failure);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  if (!ok) {
    SetError(error, path + ": " + failure.message);
    return std::nullopt;
  }

  IndexedImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(std::size_t{width} * height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int index = PaletteIndex(rows[y] + x * 3);
      if (index < 0) {
        SetError(error, path + ": " + Describe("a colour outside the palette", x, y));
        return std::nullopt;
      }
      image.pixels[static_cast<std::size_t>(y * image.width + x)] =
          static_cast<std::uint8_t>(index);
    }
  }
  return image;
}

std::optional<Framebuffer> FramebufferFromImage(const IndexedImage& image, std::string* error) {
  // The width alone gives the scale, and both sides must then fit it: 1280x960 gives 2, 1280x480
  // is refused, and a width below 640 gives 0.
  const int scale = image.width / kScreenWidth;
  if (scale < 1 || image.width != scale * kScreenWidth || image.height != scale * kScreenHeight) {
    SetError(error, "a picture of " + std::to_string(image.width) + "x" +
                        std::to_string(image.height) + " is not 640x480 or a whole multiple of it");
    return std::nullopt;
  }
  std::optional<Framebuffer> frame(std::in_place);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t index = image.At(x, y);
      std::uint8_t& pixel = frame->At(x / scale, y / scale);
      // The scan starts at the top left, so a block's corner is stored before the block's other
      // pixels are compared with it. At scale 2, pixel (3, 5) belongs to frame pixel (1, 2) and is
      // compared with the corner (2, 4), the position the error would name.
      if (x % scale == 0 && y % scale == 0) {
        pixel = index;
      } else if (pixel != index) {
        SetError(error, Describe("a block of more than one colour", x - x % scale, y - y % scale));
        return std::nullopt;
      }
    }
  }
  return frame;
}

bool ReadFramebufferPng(const std::string& path, Framebuffer& frame, std::string* error) {
  const std::optional<IndexedImage> image = ReadIndexedPng(path, error);
  if (!image) return false;
  // FramebufferFromImage does not know the path, so its reason is collected here and the path put
  // in front.
  std::string reason;
  const std::optional<Framebuffer> shown = FramebufferFromImage(*image, &reason);
  if (!shown) {
    SetError(error, path + ": " + reason);
    return false;
  }
  // Assigned after both steps have succeeded, so a failure leaves the caller's frame as it was.
  frame = *shown;
  return true;
}

}  // namespace dampplot
