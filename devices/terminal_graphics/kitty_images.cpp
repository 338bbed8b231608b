/*
 * Turns framebuffer pixels into escape-sequence strings for kitty's graphics protocol, and keeps
 * the ids of the images those strings leave on the terminal. Pixels are encoded, base64-coded, cut
 * into chunks and wrapped as commands; a screen goes out whole or as a rectangle placed over the
 * earlier ones. The records change while a string is being built, so the strings must reach the
 * terminal completely and in order. Whole must come first whenever the terminal has dropped its
 * images, since Update takes the recorded ones as still shown.
 */
#include "devices/terminal_graphics/kitty_images.h"

#include <zlib.h>

#include "devices/png/png_image.h"

namespace dampplot {
namespace {

constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every command quiet: no reply, not even an error, comes back as if typed.
constexpr std::string_view kQuiet = "q=2";

// The payload has to be base64 already: a raw ESC in it could end the command early. Without a
// payload the semicolon is left out too.
std::string Command(std::string_view keys, std::string_view payload = {}) {
  std::string out = "\x1b_G";
  out += keys;
  if (!payload.empty()) {
    out += ';';
    out += payload;
  }
  out += "\x1b\\";
  return out;
}

// Empty only on failure, as a zlib stream has a header even for no input; EncodeKittyPixels relies
// on this. `size` goes in as the capacity and comes back as the length written, hence the final
// resize.
std::string Compressed(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string Delete(std::uint32_t id) {
  return Command("a=d,d=I,i=" + std::to_string(id) + "," + std::string(kQuiet));
}

// Every image of a layer, with its data, in one command.
std::string DeleteLayer(int layer) {
  return Command("a=d,d=Z,z=" + std::to_string(layer) + "," + std::string(kQuiet));
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs under two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const auto triple = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 16 |
                                                   static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                                   static_cast<std::uint8_t>(bytes[i + 2]));
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64Digits[(triple >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left gives two digits and "==", two give three digits and "=": "M" (77) becomes
  // digits 19 and 16, "TQ==".
  if (rest > 0) {
    auto triple = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 16);
    if (rest == 2)
      triple |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    out += kBase64Digits[(triple >> 18) & 63];
    out += kBase64Digits[(triple >> 12) & 63];
    out += rest == 2 ? kBase64Digits[(triple >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string KittyTransmit(std::string_view keys, std::string_view payload) {
  const std::string data = Base64(payload);
  const std::string_view all = data;
  if (all.size() <= kKittyChunk) return Command(std::string(keys), all);
  std::string out = Command(std::string(keys) + ",m=1", all.substr(0, kKittyChunk));
  // kitty takes the quiet key of each chunk, not only the first one's.
  for (std::size_t at = kKittyChunk; at < all.size(); at += kKittyChunk) {
    // 10000 base64 bytes go as 4096, 4096 and 1808; exactly 8192 go as two chunks, with no empty
    // one after them.
    const bool last = at + kKittyChunk >= all.size();
    out += Command(last ? "m=0,q=2" : "m=1,q=2", all.substr(at, kKittyChunk));
  }
  return out;
}

// Both corners of `area` belong to it, so x0 = 3 and x1 = 5 make a width of 3.
KittyPixels EncodeKittyPixels(const Framebuffer& frame, const DirtyRect& area) {
  const int width = area.x1 - area.x0 + 1;
  const int height = area.y1 - area.y0 + 1;
  IndexedImage indexed{width, height, {}};
  indexed.pixels.reserve(static_cast<std::size_t>(width) * height);
  std::string rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = area.y0; y <= area.y1; ++y) {
    for (int x = area.x0; x <= area.x1; ++x) {
      const std::uint8_t index = frame.At(x, y) & 15;
      indexed.pixels.push_back(index);
      const Rgb& colour = kStandardPalette[index];
      rgb += static_cast<char>(colour.r);
      rgb += static_cast<char>(colour.g);
      rgb += static_cast<char>(colour.b);
    }
  }
  // Raw pixels carry no size of their own, so the keys must give it; a PNG holds its own.
  KittyPixels raw{"f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) + ",o=z",
                  Compressed(rgb)};
  KittyPixels png{"f=100", PngBytes(indexed)};
  // An empty result marks a failed encoding, so it must not win as the smaller one. On a tie raw
  // is taken.
  if (raw.bytes.empty()) return png;
  if (png.bytes.empty() || raw.bytes.size() <= png.bytes.size()) return raw;
  return png;
}

std::vector<std::uint32_t> KittyImages::LiveImages() const {
  std::vector<std::uint32_t> live;
  if (base_ != 0) live.push_back(base_);
  live.insert(live.end(), patches_.begin(), patches_.end());
  live.insert(live.end(), updates_.begin(), updates_.end());
  return live;
}

std::string KittyImages::Whole(const Framebuffer& frame) {
  // The terminal has deleted them as it left graphics mode.
  base_ = 0;
  // Cleared before SendBase, which would otherwise add deletions for images already gone. next_id_
  // runs on, so old ids are not used again here.
  patches_.clear();
  updates_.clear();
  updates_area_ = DirtyRect::NoChange();
  return SendBase(frame);
}

// The base image at the top-left corner, below every other; the cursor stays there.
std::string KittyImages::SendBase(const Framebuffer& frame) {
  const std::uint32_t id = next_id_++;
  const KittyPixels pixels = EncodeKittyPixels(frame, DirtyRect::Whole());
  std::string out = "\x1b[H";
  out += KittyTransmit("a=T," + pixels.keys + ",i=" + std::to_string(id) +
                           ",z=" + std::to_string(kBaseLayer) + ",C=1," + std::string(kQuiet),
                       pixels.bytes);
  // The new base shows everything already: what was below it goes.
  if (base_ != 0) out += Delete(base_);
  if (!patches_.empty()) out += DeleteLayer(kPatchLayer);
  if (!updates_.empty()) out += DeleteLayer(kUpdateLayer);
  base_ = id;
  patches_.clear();
  updates_.clear();
  updates_area_ = DirtyRect::NoChange();
  return out;
}

std::string KittyImages::Place(const Framebuffer& frame, const DirtyRect& area, int layer,
                               std::uint32_t id) const {
  // With cells of 8 by 16 pixels, an area starting at x = 20, y = 35 goes to row 3, column 3,
  // shifted by X = 4, Y = 3.
  const KittyPixels pixels = EncodeKittyPixels(frame, area);
  // Placed at the cell its top-left pixel lies in, shifted by the pixels within that cell.
  std::string out = "\x1b[" + std::to_string(area.y0 / cell_height_ + 1) + ";" +
                    std::to_string(area.x0 / cell_width_ + 1) + "H";
  out += KittyTransmit("a=T," + pixels.keys + ",i=" + std::to_string(id) +
                           ",X=" + std::to_string(area.x0 % cell_width_) +
                           ",Y=" + std::to_string(area.y0 % cell_height_) +
                           ",z=" + std::to_string(layer) + ",C=1," + std::string(kQuiet),
                       pixels.bytes);
  return out;
}

std::string KittyImages::Update(const Framebuffer& frame, const DirtyRect& area) {
  // From a fresh base, 60 updates are placed singly and the 61st becomes the first patch. With 20
  // patches there is room for 40 updates, and the next one brings a new base.
  if (static_cast<int>(patches_.size() + updates_.size()) >= kMaxLiveUpdates) {
    if (static_cast<int>(patches_.size()) >= kMaxPatches) return SendBase(frame);
    // One patch of what the updates and this one cover, above the patches before it: it shows
    // what they show, so they go.
    DirtyRect covered = updates_area_;
    covered.Add(area);
    const std::uint32_t id = next_id_++;
    // Drawn from the present frame, so the patch also holds the newest pixels of the older
    // updates' rectangles.
    std::string out = Place(frame, covered, kPatchLayer, id);
    if (!updates_.empty()) out += DeleteLayer(kUpdateLayer);
    patches_.push_back(id);
    updates_.clear();
    updates_area_ = DirtyRect::NoChange();
    return out;
  }
  const std::uint32_t id = next_id_++;
  updates_.push_back(id);
  updates_area_.Add(area);
  return Place(frame, area, kUpdateLayer, id);
}

}  // namespace dampplot
