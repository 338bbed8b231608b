/*
 * Turns a PNG back into palette indices, and an enlarged screen picture back into a framebuffer. A
 * file is decoded to packed RGB through libpng, each colour is looked up in the standard palette,
 * and the resulting image is then reduced block by block to screen size. Each stage returns
 * nothing on failure and passes a reason up, to which the functions that know the path add it.
 * Nothing is rounded to a near colour or averaged, so a picture that is slightly off is refused.
 */
#include "tests/support/png_reading.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "devices/png/png_image.h"

namespace dampplot {
namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only an exact match of all three components counts; -1 tells the caller that the colour is not
// in the palette.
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

// The picture as 8-bit RGB, whatever its own form; nothing, with the reason, on failure.
std::optional<std::vector<png_byte>> ReadRgb(std::FILE* in, png_image& image, std::string& why) {
  png_byte signature[8];
  // A file shorter than eight bytes fails here too, with the same reason as one with the wrong
  // signature.
  if (std::fread(signature, 1, sizeof signature, in) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    why = "not a PNG file";
    return std::nullopt;
  }
  // libpng reads from the stream's current position and expects the signature itself, so the eight
  // bytes just read must be given back.
  std::rewind(in);
  image.version = PNG_IMAGE_VERSION;
  // A 16-bit picture without colour-space chunks is taken as the screen's values, not as linear.
  image.flags = PNG_IMAGE_FLAG_16BIT_sRGB;
  if (png_image_begin_read_from_stdio(&image, in) == 0) {
    why = image.message;
    return std::nullopt;
  }
  // The size comes from the file's header, so it is limited before the pixel buffer is allocated
  // from it.
  if (image.width > kScreenWidth * kMaxPngScale || image.height > kScreenHeight * kMaxPngScale) {
    why = "a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
          " is too large";
    // libpng has reported no error here, so its read state must be released by hand. When one of
    // its own calls fails, and once the read is finished, it does that itself.
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE depends on the format, so the format has to be set first. RGB takes 3 bytes a
  // pixel: 640x480 needs 921600.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed from the top without padding, so pixel i starts at byte 3
  // * i.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    why = image.message;
    return std::nullopt;
  }
  return rgb;
}

}  // namespace

std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error) {
  const File in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    SetError(error, path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  // libpng requires the structure to be zeroed before a read begins; the braces do that.
  png_image header{};
  std::string why;
  const std::optional<std::vector<png_byte>> rgb = ReadRgb(in.get(), header, why);
  if (!rgb) {
    SetError(error, path + ": " + why);
    return std::nullopt;
  }

  IndexedImage image;
  image.width = static_cast<int>(header.width);
  image.height = static_cast<int>(header.height);
  image.pixels.resize(std::size_t{header.width} * header.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const int index = PaletteIndex(rgb->data() + i * 3);
    if (index < 0) {
      // The running index gives the place back: in a picture 640 wide, pixel 1290 is x 10, y 2.
      const auto x = static_cast<int>(i % header.width);
      const auto y = static_cast<int>(i / header.width);
      SetError(error, path + ": " + Describe("a colour outside the palette", x, y));
      return std::nullopt;
    }
    image.pixels[i] = static_cast<std::uint8_t>(index);
  }
  return image;
}

std::optional<Framebuffer> FramebufferFromImage(const IndexedImage& image, std::string* error) {
  // The division rounds down, so the product is checked against the width: 1000 gives scale 1, but
  // 640 is not 1000. A width below 640 gives 0 and is refused before anything is divided by it.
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
      // Rows run downwards and columns to the right, so a block's top left pixel is met first and
      // sets the value the others must equal. At scale 3, (4, 3) is compared with what (3, 3)
      // stored.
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

// The caller's frame is assigned only after both steps succeed; on failure it keeps its old
// contents.
bool ReadFramebufferPng(const std::string& path, Framebuffer& frame, std::string* error) {
  const std::optional<IndexedImage> image = ReadIndexedPng(path, error);
  if (!image) return false;
  std::string reason;
  const std::optional<Framebuffer> shown = FramebufferFromImage(*image, &reason);
  if (!shown) {
    SetError(error, path + ": " + reason);
    return false;
  }
  frame = *shown;
  return true;
}

}  // namespace dampplot
