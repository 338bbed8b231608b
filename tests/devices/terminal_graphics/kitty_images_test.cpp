// Images by kitty's graphics protocol: base64, the chunking of a transmission, the pixels in
// the smaller of their two forms and read back to what the framebuffer has, and the images the
// terminal keeps bounded while updates come.
#include "devices/terminal_graphics/kitty_images.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/png/png_image.h"
#include "tests/support/png_reading.h"

namespace dampplot {
namespace {

// One graphics command as sent: its keys and its payload.
struct Command {
  // A key sent twice keeps its last value, and one without '=' maps to an empty string.
  std::map<std::string, std::string> keys;
  // Still base64 as it was sent, and empty when the command has no ';'.
  std::string payload;
};

// The graphics commands of `stream` in order, and the text between them.
std::vector<Command> CommandsOf(const std::string& stream, std::string* between = nullptr) {
  std::vector<Command> commands;
  std::size_t at = 0;
  while (true) {
    const std::size_t start = stream.find("\x1b_G", at);
    // Appends, so a caller that reuses the string clears it first. After the last command `start`
    // is npos, and the substr takes all the text that remains.
    if (between != nullptr) *between += stream.substr(at, start - at);
    if (start == std::string::npos) break;
    const std::size_t end = stream.find("\x1b\\", start);
    EXPECT_NE(end, std::string::npos) << "an unended command";
    if (end == std::string::npos) break;
    const std::string body = stream.substr(start + 3, end - start - 3);
    const std::size_t semicolon = body.find(';');
    Command command;
    std::string keys = body.substr(0, semicolon);
    if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
    std::size_t key_at = 0;
    // The last pair has no comma after it, so its end is clamped to the size and the step past it
    // ends the loop: for "a=T,i=5" `key_at` goes 0, 4, 8, and 8 is beyond the size of 7.
    while (key_at <= keys.size()) {
      const std::size_t comma = std::min(keys.find(',', key_at), keys.size());
      const std::string pair = keys.substr(key_at, comma - key_at);
      const std::size_t equals = pair.find('=');
      command.keys[pair.substr(0, equals)] =
          equals == std::string::npos ? "" : pair.substr(equals + 1);
      key_at = comma + 1;
    }
    commands.push_back(command);
    at = end + 2;
  }
  return commands;
}

// Decodes apart from the code under test, for text of the base64 alphabet only. Six bits come in
// per digit and a byte goes out once eight are held: "Zg==" gives 25 and 32, so 1632 with 12 bits,
// and 1632 >> 4 is 102, 'f'; the '=' then ends it with 4 spare bits dropped. Old bits shifted out
// at the top of `bits` have already been written.
std::string Unbase64(const std::string& text) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<std::uint32_t>(digits.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

TEST(KittyImages, Base64AsTheStandardGivesIt) {
  // The first seven cases pass through all three paddings. The last has a NUL inside, hence its
  // explicit length, and reaches both ends of the alphabet: ff 00 80 splits into 63, 48, 2, 0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\x00\x80", 3), "/wCA"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(bytes), text) << text;
}

TEST(KittyImages, ATransmissionGoesInChunksOfAtMost4096WithTheQuietKeyOnEach) {
  struct Case {
    std::size_t payload_bytes;
    std::size_t chunks;
  };
  // Three bytes become four digits, so 3072 bytes fill one chunk of 4096 exactly and 3073 need
  // 4100 digits, hence a second. 10000 bytes give 13336 digits: three full chunks and one of 1048.
  for (const Case c : {Case{3, 1}, Case{3072, 1}, Case{3073, 2}, Case{10000, 4}}) {
    SCOPED_TRACE(c.payload_bytes);
    std::string payload(c.payload_bytes, '\0');
    // Steps of 7 run through all 256 byte values before repeating, NUL and bytes above 127
    // included, once the payload is long enough.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    const std::vector<Command> commands = CommandsOf(KittyTransmit("a=T,i=5,q=2", payload));
    ASSERT_EQ(commands.size(), c.chunks);
    std::string joined;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const Command& command = commands[i];
      EXPECT_LE(command.payload.size(), kKittyChunk);
      // Whole groups of four let a chunk be decoded by itself. Padding inside an earlier chunk
      // would also stop Unbase64 early and fail the comparison of the joined payload.
      EXPECT_EQ(command.payload.size() % 4, 0u);
      joined += command.payload;
      EXPECT_EQ(command.keys.at("q"), "2");
      if (i == 0) {
        EXPECT_EQ(command.keys.at("a"), "T");
      } else {
        EXPECT_EQ(command.keys.size(), 2u) << "only m and q after the first chunk";
      }
      // m=1 says that more chunks follow and m=0 marks the last; a transmission that fits in one
      // command goes without the key.
      if (c.chunks > 1) {
        EXPECT_EQ(command.keys.at("m"), i + 1 < c.chunks ? "1" : "0");
      } else {
        EXPECT_EQ(command.keys.count("m"), 0u);
      }
    }
    EXPECT_EQ(Unbase64(joined), payload);
  }
}

// The framebuffer's pixels of `area` as the payload of `pixels` gives them.
std::vector<std::uint8_t> DecodedIndices(const KittyPixels& pixels, const DirtyRect& area) {
  // Both corners belong to the area, so {0, 0, 0, 0} is one pixel and not empty.
  const int width = area.x1 - area.x0 + 1;
  const int height = area.y1 - area.y0 + 1;
  std::vector<std::uint8_t> indices;
  if (pixels.keys == "f=100") {
    // ReadIndexedPng takes a path, so the bytes go through a temporary file; the process id in its
    // name keeps test processes running at once from overwriting one another's.
    const auto path = std::filesystem::temp_directory_path() /
                      ("kitty_images_test_" + std::to_string(getpid()) + ".png");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(pixels.bytes.data(), 1, pixels.bytes.size(), out);
    std::fclose(out);
    const std::optional<IndexedImage> image = ReadIndexedPng(path);
    // Removed before the checks, so a PNG that cannot be read leaves no file behind.
    std::filesystem::remove(path);
    EXPECT_TRUE(image.has_value());
    // EXPECT_TRUE does not leave the function, and the lines below dereference the image.
    if (!image) return {};
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    return image->pixels;
  }
  EXPECT_EQ(pixels.keys,
            "f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) + ",o=z");
  std::string rgb(static_cast<std::size_t>(width) * height * 3, '\0');
  // In and out: the buffer's capacity before the call, the bytes written after it. Data that is
  // too long fails the call, and data that is too short shows in `size`.
  uLongf size = rgb.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size,
                       reinterpret_cast<const Bytef*>(pixels.bytes.data()), pixels.bytes.size()),
            Z_OK);
  EXPECT_EQ(size, rgb.size());
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // A colour outside the palette stays -1 and is stored as 255, which no expected index equals,
    // so the caller's comparison fails.
    int found = -1;
    for (int c = 0; c < 16; ++c) {
      const Rgb& colour = kStandardPalette[c];
      if (static_cast<std::uint8_t>(rgb[i]) == colour.r &&
          static_cast<std::uint8_t>(rgb[i + 1]) == colour.g &&
          static_cast<std::uint8_t>(rgb[i + 2]) == colour.b) {
        found = c;
      }
    }
    indices.push_back(static_cast<std::uint8_t>(found));
  }
  return indices;
}

TEST(KittyImages, PixelsGoInTheSmallerFormAndReadBackExactly) {
  Framebuffer frame{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // A pattern with few repeats, against which the run of white below is easy to compress; the
      // areas need both kinds for both forms to win somewhere.
      frame.At(x, y) = static_cast<std::uint8_t>((x * 7 + y * 13 + x * y) % 16);
    }
  }
  for (int x = 0; x < 40; ++x) frame.At(x, 0) = colors::kWhite;
  const std::vector<DirtyRect> areas = {
      DirtyRect::Whole(), {0, 0, 0, 0}, {0, 0, 39, 0}, {630, 470, 639, 479}, {100, 200, 102, 320}};
  std::set<std::string> forms;
  for (const DirtyRect& area : areas) {
    SCOPED_TRACE(testing::Message()
                 << area.x0 << "," << area.y0 << "-" << area.x1 << "," << area.y1);
    const KittyPixels pixels = EncodeKittyPixels(frame, area);
    // Four characters tell the forms apart whatever the size: "f=10" from "f=100", and "f=24"
    // without the width and height that follow it.
    forms.insert(pixels.keys.substr(0, 4));
    std::vector<std::uint8_t> expected;
    for (int y = area.y0; y <= area.y1; ++y) {
      for (int x = area.x0; x <= area.x1; ++x) expected.push_back(frame.At(x, y));
    }
    EXPECT_EQ(DecodedIndices(pixels, area), expected);
    // The other form is no smaller.
    IndexedImage indexed{area.x1 - area.x0 + 1, area.y1 - area.y0 + 1, expected};
    const std::size_t png_size = PngBytes(indexed).size();
    std::string rgb;
    for (const std::uint8_t index : expected) {
      rgb += static_cast<char>(kStandardPalette[index].r);
      rgb += static_cast<char>(kStandardPalette[index].g);
      rgb += static_cast<char>(kStandardPalette[index].b);
    }
    // compress2 needs room for the worst case and then sets `raw_size` to the bytes used. `raw`
    // keeps its full length, so the comparison takes `raw_size`.
    uLongf raw_size = compressBound(rgb.size());
    std::string raw(raw_size, '\0');
    compress2(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
              reinterpret_cast<const Bytef*>(rgb.data()), rgb.size(), Z_BEST_COMPRESSION);
    EXPECT_LE(pixels.bytes.size(), std::min<std::size_t>(png_size, raw_size));
  }
  EXPECT_EQ(forms.size(), 2u) << "both forms are chosen for some area";
}

// The images a terminal keeps after the commands it was sent: id to layer, as the protocol
// places and deletes them.
void Apply(const std::vector<Command>& commands, std::map<std::uint32_t, int>& kept) {
  for (const Command& command : commands) {
    // Only the first chunk names an action; the rest carry m and q and add to an image already
    // counted.
    if (command.keys.count("a") == 0) continue;  // a later chunk
    if (command.keys.at("a") == "T") {
      // An id sent again replaces its entry, so reusing one does not add to the number kept.
      kept[static_cast<std::uint32_t>(std::stoul(command.keys.at("i")))] =
          std::stoi(command.keys.at("z"));
    } else if (command.keys.at("a") == "d" && command.keys.at("d") == "I") {
      EXPECT_EQ(kept.erase(static_cast<std::uint32_t>(std::stoul(command.keys.at("i")))), 1u)
          << "an image deleted that is not there";
    } else if (command.keys.at("a") == "d" && command.keys.at("d") == "Z") {
      const int layer = std::stoi(command.keys.at("z"));
      EXPECT_EQ(
          std::erase_if(kept, [layer](const auto& image) { return image.second == layer; }) > 0,
          true)
          << "a layer deleted that holds no image";
    } else {
      ADD_FAILURE() << "a command the model does not know: a=" << command.keys.at("a");
    }
  }
}

// Sorted by layer and then by id, as the protocol stacks images that share a layer with the lower
// id beneath. LiveImages() has to give the same order.
std::vector<std::uint32_t> IdsBottomUp(const std::map<std::uint32_t, int>& kept) {
  std::vector<std::pair<int, std::uint32_t>> order;
  for (const auto& [id, layer] : kept) order.emplace_back(layer, id);
  std::sort(order.begin(), order.end());
  std::vector<std::uint32_t> ids;
  for (const auto& [layer, id] : order) ids.push_back(id);
  return ids;
}

TEST(KittyImages, UpdatesArePlacedAtTheirCellAndTheTerminalKeepsABoundedNumber) {
  KittyImages images;
  images.SetCellSize(10, 20);
  Framebuffer frame{};
  std::string between;
  std::vector<Command> base = CommandsOf(images.Whole(frame), &between);
  EXPECT_EQ(between, "\x1b[H");
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].keys.at("a"), "T");
  EXPECT_EQ(base[0].keys.at("C"), "1");
  EXPECT_EQ(base[0].keys.at("z"), std::to_string(kBaseLayer));
  EXPECT_EQ(images.LiveImages().size(), 1u);
  std::map<std::uint32_t, int> kept;
  Apply(base, kept);

  between.clear();
  std::vector<Command> update = CommandsOf(images.Update(frame, {123, 45, 130, 47}), &between);
  // Cells are 10 by 20 pixels and counted from 1: 123 / 10 is 12, so column 13, and 45 / 20 is 2,
  // so row 3. The remainders 3 and 5 are the offsets X and Y inside that cell.
  EXPECT_EQ(between, "\x1b[3;13H") << "the cell of pixel (123, 45)";
  ASSERT_EQ(update.size(), 1u);
  EXPECT_EQ(update[0].keys.at("X"), "3");
  EXPECT_EQ(update[0].keys.at("Y"), "5");
  EXPECT_EQ(update[0].keys.at("z"), std::to_string(kUpdateLayer));
  EXPECT_EQ(update[0].keys.at("C"), "1");
  EXPECT_EQ(update[0].keys.at("q"), "2");
  Apply(update, kept);

  // Many more: now and then a patch of what the updates cover, or a fresh base; the terminal
  // keeps what the images say, a bounded number.
  std::size_t most = 0;
  int patches = 0, bases = 0;
  for (int i = 0; i < 1500; ++i) {
    // One pixel wide and 11 high, moving right by one and starting over after 640 updates.
    const std::vector<Command> sent =
        CommandsOf(images.Update(frame, {i % 640, 100, i % 640, 110}));
    Apply(sent, kept);
    EXPECT_EQ(IdsBottomUp(kept), images.LiveImages()) << "after update " << i;
    most = std::max(most, kept.size());
    // The first command sent tells the kind of image, so a patch or a fresh base has to go out
    // ahead of any delete.
    const std::string& layer = sent[0].keys.at("z");
    if (layer == std::to_string(kPatchLayer)) ++patches;
    if (layer == std::to_string(kBaseLayer)) ++bases;
  }
  // Counted once all of an update's commands are applied, so a new image that briefly stands
  // beside those it replaces is not included.
  EXPECT_LE(most, static_cast<std::size_t>(kMaxLiveUpdates) + 1);
  // The loop must be long enough to use up the patches and reach a new base; higher limits may
  // need more than 1500 updates.
  EXPECT_GE(patches, kMaxPatches);
  EXPECT_GE(bases, 1);

  EXPECT_EQ(CommandsOf(images.Whole(frame))[0].keys.at("z"), std::to_string(kBaseLayer));
  EXPECT_EQ(images.LiveImages().size(), 1u) << "entering graphics mode again: only the base";
}

// A patch covers exactly what the updates it replaces covered, with the pixels they show.
TEST(KittyImages, APatchCoversWhatTheUpdatesItReplacesCovered) {
  KittyImages images;
  images.SetCellSize(10, 20);
  Framebuffer frame{};
  images.Whole(frame);
  // Uses up the live updates, so the next one brings a patch. The first starts at (100, 50), the
  // top left of the whole union; its right edge stays at 300 only while kMaxLiveUpdates is at most
  // 201.
  for (int i = 0; i < kMaxLiveUpdates; ++i)
    images.Update(frame, {100 + i, 50 + i % 7, 100 + i, 60});
  // Changed before the last update, so the patch has to carry the new pixel as well as the older
  // areas.
  frame.At(300, 200) = colors::kYellow;
  std::string between;
  const std::vector<Command> sent =
      CommandsOf(images.Update(frame, {300, 200, 300, 200}), &between);
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0].keys.at("z"), std::to_string(kPatchLayer));
  EXPECT_EQ(between.substr(0, between.find('H') + 1), "\x1b[3;11H") << "the cell of (100, 50)";
  EXPECT_EQ(sent[0].keys.at("X"), "0");
  EXPECT_EQ(sent[0].keys.at("Y"), "10");
  // The delete comes after the patch is in place, so the area is not bare in between.
  EXPECT_EQ(sent.back().keys.at("a"), "d");
  EXPECT_EQ(sent.back().keys.at("z"), std::to_string(kUpdateLayer));
  std::string payload;
  // Takes the image's first command and its later chunks, which have no action, and leaves out the
  // delete.
  for (const Command& command : sent) {
    if (command.keys.count("a") == 0 || command.keys.at("a") == "T") payload += command.payload;
  }
  const KittyPixels expected = EncodeKittyPixels(frame, {100, 50, 300, 200});
  EXPECT_EQ(Unbase64(payload), expected.bytes) << "the pixels of (100, 50) to (300, 200)";
}

}  // namespace
}  // namespace dampplot
