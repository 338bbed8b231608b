/*
 * Takes an animated PNG apart into its header values, texts, still picture and frames of palette
 * indices, then replays the frames on a canvas. ReadAnimatedPng walks the chunks in file order and
 * hands the compressed pixel data to Inflated. What it finds wrong goes as text into one shared
 * list of problems, so a caller has to look there before relying on the pixels. ComposedFrames
 * works on that result alone.
 */
#include "tests/support/animation_reading.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace dampplot {
namespace {

// Big-endian, as PNG stores its numbers. A read past the end gives 0, so a short chunk body yields
// zeros.
std::uint32_t Big32(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3]));
}

std::uint32_t Big16(const std::string& s, std::size_t at) {
  if (at + 2 > s.size()) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1]));
}

// The 4-bit indices of `width` x `height` unfiltered rows in a zlib stream.
std::vector<std::uint8_t> Inflated(const std::string& stream, std::uint32_t width,
                                   std::uint32_t height, std::vector<std::string>& problems) {
  const std::size_t row_bytes = (std::size_t{width} + 1) / 2;
  // Two pixels share a byte and each row starts with a filter byte: width 5 takes 3 + 1 = 4 bytes
  // a row.
  std::vector<std::uint8_t> rows((row_bytes + 1) * height);
  auto size = static_cast<uLongf>(rows.size());
  // Too much data makes uncompress fail; too little shows only in the size it hands back, so both
  // are checked.
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(stream.data()),
                 static_cast<uLong>(stream.size())) != Z_OK ||
      size != rows.size()) {
    problems.emplace_back("image data that does not inflate to its rows");
    return {};
  }
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    if (rows[y * (row_bytes + 1)] != 0) problems.emplace_back("a filtered row");
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t byte = rows[y * (row_bytes + 1) + 1 + x / 2];
      // The left pixel of a pair is in the high half: byte 0x4A gives 4, then 10.
      pixels.push_back(static_cast<std::uint8_t>(x % 2 == 0 ? byte >> 4 : byte & 15));
    }
  }
  return pixels;
}

}  // namespace

ReadAnimation ReadAnimatedPng(const std::string& png) {
  ReadAnimation read;
  if (png.substr(0, 8) != std::string("\x89PNG\r\n\x1a\n", 8)) {
    read.problems.emplace_back("no PNG signature");
    return read;
  }
  std::string still_stream;
  std::optional<ReadFrame> frame;
  // 12 is what a chunk takes besides its body: length, type and CRC, 4 bytes each.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Big32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string body = png.substr(at + 8, length);
    // The length test comes first, so crc32 never runs past the end of the file. The CRC covers
    // type and body but not the length.
    if (at + 12 + length > png.size() ||
        Big32(png, at + 8 + length) !=
            crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4)) {
      read.problems.push_back("a " + type + " chunk cut short or with a wrong CRC");
      break;
    }
    if (type == "IHDR") {
      read.width = Big32(body, 0);
      read.height = Big32(body, 4);
      if (body.size() < 10 || body[8] != 4 || body[9] != 3) {
        read.problems.emplace_back("not 4-bit palette indices");
      }
    } else if (type == "tEXt") {
      const std::size_t zero = body.find('\0');
      read.texts.push_back(body.substr(0, zero) + "=" + body.substr(zero + 1));
    } else if (type == "acTL") {
      read.frames_told = Big32(body, 0);
      read.plays = Big32(body, 4);
    } else if (type == "IDAT") {
      still_stream += body;
      // True only if no fcTL came earlier, which means the still picture is not itself a frame.
      read.still_before_frames = read.frames.empty() && !frame;
    } else if (type == "fcTL") {
      // A frame's data follows its fcTL, so the frame stays pending until the next fcTL or the end
      // of the walk.
      if (frame) read.frames.push_back(*frame);
      read.sequence.push_back(Big32(body, 0));
      // The delay is a fraction of a second, turned into milliseconds: 1/25 gives 40. A body too
      // short for the last two bytes gives -1 for them.
      frame = ReadFrame{Big32(body, 4),
                        Big32(body, 8),
                        Big32(body, 12),
                        Big32(body, 16),
                        1000.0 * Big16(body, 20) / std::max<std::uint32_t>(Big16(body, 22), 1),
                        body.size() > 24 ? body[24] : -1,
                        body.size() > 25 ? body[25] : -1,
                        {}};
    } else if (type == "fdAT") {
      // fcTL and fdAT chunks share one run of sequence numbers, kept here in file order.
      read.sequence.push_back(Big32(body, 0));
      if (!frame) {
        read.problems.emplace_back("frame data before its frame control");
      } else {
        // The zlib stream starts after the 4-byte sequence number. Each fdAT is inflated by
        // itself, while IDAT bodies are joined first.
        frame->pixels = Inflated(body.substr(4), frame->width, frame->height, read.problems);
      }
    }
    at += 12 + length;
  }
  if (frame) read.frames.push_back(*frame);
  read.still = Inflated(still_stream, read.width, read.height, read.problems);
  return read;
}

// The canvas starts as index 0 and carries over from frame to frame; each frame simply overwrites
// its rectangle.
std::vector<std::vector<std::uint8_t>> ComposedFrames(const ReadAnimation& read) {
  std::vector<std::vector<std::uint8_t>> shown;
  std::vector<std::uint8_t> canvas(std::size_t{read.width} * read.height, 0);
  for (const ReadFrame& frame : read.frames) {
    if (frame.x + frame.width > read.width || frame.y + frame.height > read.height ||
        frame.pixels.size() != std::size_t{frame.width} * frame.height) {
      // The empty entry keeps the result in step with read.frames, and the canvas stays as the
      // previous frame left it.
      shown.emplace_back();  // no picture: a frame outside the canvas
      continue;
    }
    for (std::uint32_t y = 0; y < frame.height; ++y) {
      for (std::uint32_t x = 0; x < frame.width; ++x) {
        // On a canvas 10 wide, pixel (1, 0) of a frame at (3, 2) lands at 2 * 10 + 3 + 1 = 24.
        canvas[(frame.y + y) * read.width + frame.x + x] = frame.pixels[y * frame.width + x];
      }
    }
    shown.push_back(canvas);
  }
  return shown;
}

}  // namespace dampplot
