// PNG pictures of the framebuffer: written as indexed files with the standard palette, read
// back exactly, scaled by whole factors, and every failure reported.
#include "devices/png/png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/png_reading.h"

namespace dampplot {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh frame and an empty place for its files: gtest builds a new fixture object
// for every TEST_F and runs SetUp and TearDown around it, so no file or pixel passes from one test
// to the next.
class PngImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory,
    // which matters because TearDown deletes the whole of it.
    dir_ = fs::temp_directory_path() / ("png_image_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Every colour, in bands and single pixels, so that no two neighbours are alike.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The sum is never negative, so the remainder is a palette index from 0 to 15. At (9, 5)
        // it is 9 / 7 = 1, plus 15, plus 9 ^ 5 = 12, which makes 28 and gives colour 12.
        frame_->At(x, y) = static_cast<std::uint8_t>((x / 7 + y * 3 + (x ^ y)) % 16);
      }
    }
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::unique_ptr<Framebuffer> frame_ = std::make_unique<Framebuffer>();
};

// Writes an 8-bit RGB picture, as a screenshot tool would, for the reader to take apart.
void WriteRgbPng(const std::string& path, int width, int height, const std::vector<png_byte>& rgb) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this helper only, which is why the helper returns void; the test
  // that called it runs on.
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Three bytes to a pixel and no padding between rows: at width 1280, row 1 starts at byte
    // 3840. The vector must therefore hold width * height * 3 bytes.
    png_write_row(png,
                  rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the stream, so the caller can open the finished file by its path as soon as
  // this returns.
  std::fclose(out);
}

// The integer division repeats each framebuffer pixel over a block of scale by scale: at scale 2,
// pixel (21, 11) of the result takes the colour of (10, 5). The rows follow one another without
// padding, as WriteRgbPng expects them.
std::vector<png_byte> RgbOf(const Framebuffer& frame, int scale) {
  std::vector<png_byte> rgb;
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < kScreenWidth * scale; ++x) {
      const Rgb& c = kStandardPalette[frame.At(x / scale, y / scale)];
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  }
  return rgb;
}

TEST_F(PngImageTest, WritesAnIndexedPictureWithTheStandardPalette) {
  const std::string path = PathOf("frame.png");
  std::string error;
  ASSERT_TRUE(WritePng(*frame_, 1, path, &error)) << error;

  // The header is read with libpng itself, so this check does not depend on ReadIndexedPng.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, in);
  png_read_info(png, info);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  png_colorp palette = nullptr;
  int entries = 0;
  // The result is zero when the file has no palette chunk. The palette belongs to the info
  // structure, so it has to be compared before png_destroy_read_struct releases it.
  ASSERT_NE(png_get_PLTE(png, info, &palette, &entries), 0u);
  ASSERT_EQ(entries, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(palette[i].red, kStandardPalette[i].r) << i;
    EXPECT_EQ(palette[i].green, kStandardPalette[i].g) << i;
    EXPECT_EQ(palette[i].blue, kStandardPalette[i].b) << i;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
}

// What libpng writes for the same indices, 4 bits to a pixel, with the standard palette, at
// zlib's `level`, with `texts`.
std::string LibpngBytes(const IndexedImage& image, int level, const std::vector<PngText>& texts) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // The stream grows a malloc'd buffer; the pointer and the size can be relied on only after a
  // flush or the close, and the buffer is then the caller's to free.
  std::FILE* out = open_memstream(&buffer, &size);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const Rgb& c : kStandardPalette) palette.push_back({c.r, c.g, c.b});
  png_set_PLTE(png, info, palette.data(), 16);
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<png_charp>(texts[i].keyword.c_str());
    chunks[i].text = const_cast<png_charp>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  // Texts set before png_write_info are written ahead of the image data; set later, they would
  // come after it and the bytes would no longer compare equal.
  if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  // The level has to be set before the first row, since it takes effect when the compression of
  // the image data starts.
  png_set_compression_level(png, level);
  png_write_info(png, info);
  // Two pixels share a byte, rounded up for odd widths: 33 pixels take 17 bytes.
  std::vector<png_byte> row((static_cast<std::size_t>(image.width) + 1) / 2);
  for (int y = 0; y < image.height; ++y) {
    // The pixels are merged in with |=, so the row must start from zero each time. This also
    // leaves the unused low half of the last byte zero when the width is odd.
    std::fill(row.begin(), row.end(), png_byte{0});
    for (int x = 0; x < image.width; ++x) {
      // The left pixel of a pair goes into the high half of the byte: colours 3 and 10 become
      // 0x3A.
      row[static_cast<std::size_t>(x / 2)] |=
          static_cast<png_byte>(image.At(x, y) << (x % 2 == 0 ? 4 : 0));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  // The size is passed because PNG data contains zero bytes, at which a string made from the
  // pointer alone would end. The copy is made after the close and before the free.
  std::string bytes(buffer, size);
  std::free(buffer);
  return bytes;
}

// The reference for scaled writing: at scale 3, columns 0 to 2 repeat framebuffer column 0, and
// column 1919 repeats column 639.
IndexedImage Scaled(const Framebuffer& frame, int scale) {
  IndexedImage image{kScreenWidth * scale, kScreenHeight * scale, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(frame.At(x / scale, y / scale));
  }
  return image;
}

// A file that can't be opened gives an empty string, the same as an empty file, so a comparison
// with real picture bytes fails instead of the program stopping.
std::string BytesOfFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::string bytes;
  if (in == nullptr) return bytes;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  std::fclose(in);
  return bytes;
}

// The writer makes the file libpng makes of the same pixels, byte for byte: the same chunks in
// the same order, the same zlib stream split into the same IDAT chunks, and for a small picture
// the same narrowed window in the stream's header.
TEST_F(PngImageTest, WritesTheBytesLibpngWritesForTheSamePixels) {
  const std::vector<PngText> texts = {{"Software", "dampplot-png 1"}, {"Title", "a plot"}};
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE("framebuffer at scale " + std::to_string(scale));
    const std::string path = PathOf("same.png");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(WritePng(*frame_, scale, out, nullptr, texts));
    std::fclose(out);
    // The reference needs the writer's own compression level: 1 for WritePng here, 9 for PngBytes
    // below. The strings are compared inside EXPECT_TRUE so that a mismatch does not print whole
    // binary files.
    EXPECT_TRUE(BytesOfFile(path) == LibpngBytes(Scaled(*frame_, scale), 1, texts));
  }
  // Pictures of any size, at zlib's best compression: odd widths, and the small ones whose
  // window is narrowed, down to one pixel.
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {3, 2}, {16, 16}, {33, 7}, {48, 48}, {181, 180}, {640, 480}};
  // Each picture is the top left corner of the frame, so no size in the table may exceed 640 by
  // 480.
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    IndexedImage image{size.width, size.height, {}};
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) image.pixels.push_back(frame_->At(x, y));
    }
    EXPECT_TRUE(PngBytes(image) == LibpngBytes(image, 9, {}));
  }
}

TEST_F(PngImageTest, ReadsBackExactlyWhatWasWrittenAtAnyScale) {
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::string path = PathOf("frame" + std::to_string(scale) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(*frame_, scale, path, &error)) << error;

    const std::optional<IndexedImage> image = ReadIndexedPng(path, &error);
    ASSERT_TRUE(image.has_value()) << error;
    ASSERT_EQ(image->width, 640 * scale);
    ASSERT_EQ(image->height, 480 * scale);
    // Differences are counted and checked once; at scale 3 a check for each pixel could report up
    // to 2,764,800 failures.
    int mismatches = 0;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        mismatches += image->At(x, y) != frame_->At(x / scale, y / scale) ? 1 : 0;
      }
    }
    EXPECT_EQ(mismatches, 0);

    // ReadFramebufferPng also undoes the scale, so the result is compared with the unscaled frame
    // at every scale.
    auto back = std::make_unique<Framebuffer>();
    ASSERT_TRUE(ReadFramebufferPng(path, *back, &error)) << error;
    EXPECT_TRUE(*back == *frame_);
  }
}

TEST_F(PngImageTest, WritesToAnOpenStream) {
  const std::string path = PathOf("stream.png");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::string error;
  EXPECT_TRUE(WritePng(*frame_, 2, out, &error)) << error;
  // WritePng leaves the stream open for its caller. Closing it before the read brings any bytes
  // still buffered into the file.
  std::fclose(out);
  auto back = std::make_unique<Framebuffer>();
  ASSERT_TRUE(ReadFramebufferPng(path, *back, &error)) << error;
  EXPECT_TRUE(*back == *frame_);
}

TEST_F(PngImageTest, ReadsAScreenshotInRgbAsPaletteIndices) {
  const std::string path = PathOf("shot.png");
  // The file holds RGB values at twice the size and no palette, so the reader has to turn colours
  // back into indices and each block of 2 by 2 into one pixel.
  WriteRgbPng(path, 1280, 960, RgbOf(*frame_, 2));
  auto back = std::make_unique<Framebuffer>();
  std::string error;
  ASSERT_TRUE(ReadFramebufferPng(path, *back, &error)) << error;
  EXPECT_TRUE(*back == *frame_);
}

TEST_F(PngImageTest, ReportsWhyAWriteFailed) {
  std::string error;
  EXPECT_FALSE(WritePng(*frame_, 0, PathOf("a.png"), &error));
  EXPECT_NE(error.find("scale 0"), std::string::npos) << error;
  EXPECT_FALSE(WritePng(*frame_, kMaxPngScale + 1, PathOf("a.png"), &error));
  // Both scales just outside the range from 1 to kMaxPngScale are refused without leaving a file
  // behind.
  EXPECT_FALSE(fs::exists(PathOf("a.png")));

  const std::string nowhere = PathOf("missing/dir/a.png");
  EXPECT_FALSE(WritePng(*frame_, 1, nowhere, &error));
  EXPECT_NE(error.find(nowhere), std::string::npos) << error;

  // On Linux this device opens normally but fails writes as a full disk would, so the error arises
  // while writing or flushing, not while opening.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // The message of the case before is still in the string and would satisfy the check for a
  // non-empty one.
  error.clear();
  EXPECT_FALSE(WritePng(*frame_, 1, full, &error));
  EXPECT_FALSE(error.empty());
  std::fclose(full);
  // The cast selects the stream overload. A null stream has to be answered with false, here
  // without a place for the message.
  EXPECT_FALSE(WritePng(*frame_, 1, static_cast<std::FILE*>(nullptr)));
}

TEST_F(PngImageTest, ReportsWhyAReadFailed) {
  std::string error;
  auto frame = std::make_unique<Framebuffer>();
  EXPECT_FALSE(ReadFramebufferPng(PathOf("none.png"), *frame, &error));
  EXPECT_NE(error.find("none.png"), std::string::npos) << error;

  const std::string text = PathOf("text.png");
  std::FILE* out = std::fopen(text.c_str(), "wb");
  std::fputs("not a picture at all", out);
  std::fclose(out);
  EXPECT_FALSE(ReadIndexedPng(text, &error).has_value());
  EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

  // Cut short in the middle of the image data.
  const std::string whole = PathOf("whole.png");
  ASSERT_TRUE(WritePng(*frame_, 1, whole, &error));
  const std::string cut = PathOf("cut.png");
  fs::copy_file(whole, cut);
  fs::resize_file(cut, fs::file_size(whole) / 2);
  EXPECT_FALSE(ReadIndexedPng(cut, &error).has_value());
  EXPECT_FALSE(error.empty());

  std::vector<png_byte> odd = RgbOf(*frame_, 1);
  // Row 5, column 9 is pixel 5 * 640 + 9 = 3209, whose bytes start at 9627; the 1 added picks its
  // green byte, 9628.
  odd[3 * (5 * 640 + 9) + 1] = 0x12;  // pixel (9, 5) is no colour of the palette
  const std::string foreign = PathOf("foreign.png");
  WriteRgbPng(foreign, 640, 480, odd);
  EXPECT_FALSE(ReadIndexedPng(foreign, &error).has_value());
  EXPECT_NE(error.find("(9, 5)"), std::string::npos) << error;

  const std::string small = PathOf("small.png");
  WriteRgbPng(small, 320, 240, std::vector<png_byte>(320 * 240 * 3, 0));
  EXPECT_TRUE(ReadIndexedPng(small, &error).has_value()) << "any size can be read";
  // The framebuffer reader accepts only whole multiples of 640 by 480, and half the size is none.
  EXPECT_FALSE(ReadFramebufferPng(small, *frame, &error));
  EXPECT_NE(error.find("320x240"), std::string::npos) << error;

  std::vector<png_byte> blocks = RgbOf(*frame_, 2);
  // Pixel 11 * 1280 + 21 = 14101 starts at byte 42303, its red value. It is the bottom right pixel
  // of the block that stands for framebuffer pixel (10, 5).
  blocks[3 * (11 * 1280 + 21)] ^= 0xFF;  // one pixel of the block at (20, 10) differs
  const std::string uneven = PathOf("uneven.png");
  WriteRgbPng(uneven, 1280, 960, blocks);
  // The copy is taken right before the call, so the comparison shows what this one read changed.
  const Framebuffer untouched = *frame;
  EXPECT_FALSE(ReadFramebufferPng(uneven, *frame, &error));
  EXPECT_TRUE(*frame == untouched) << "a failed read leaves the framebuffer as it was";
}

}  // namespace
}  // namespace dampplot
