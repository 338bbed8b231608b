#include "devices/terminal_graphics/sixel_encoder.h"

#include <algorithm>
#include <array>

namespace dampplot {
namespace {

constexpr int kColours = 16;
// A sixel character is 63 plus its six pixel bits, the top row in the lowest bit.
constexpr char kSixelBase = 63;
// Runs at least this long are written as a repeat ("!count" and the character): shorter.
constexpr int kShortestRepeat = 4;

// Start of an image: aspect ratio from the raster attributes, pixels the image leaves unset
// keep their colour, then the raster attributes: 1:1 pixels, the extent from the origin.
void BeginImage(std::string& out, int width, int height) {
  out += "\x1bP0;1;0q\"1;1;";
  out += std::to_string(width);
  out += ';';
  out += std::to_string(height);
}

void DefineColour(std::string& out, int index) {
  const Rgb& rgb = kStandardPalette[index];
  out += '#';
  out += std::to_string(index);
  out += ";2;";
  out += std::to_string(SixelPercent(rgb.r));
  out += ';';
  out += std::to_string(SixelPercent(rgb.g));
  out += ';';
  out += std::to_string(SixelPercent(rgb.b));
}

void AppendRun(std::string& out, char sixel, int count) {
  if (count >= kShortestRepeat) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// The sixels of one colour in one band, from column 0 up to its last pixel there.
void AppendBandRow(std::string& out, const std::uint8_t* bits, int end) {
  int x = 0;
  while (x < end) {
    const std::uint8_t value = bits[x];
    int run = 1;
    while (x + run < end && bits[x + run] == value) ++run;
    AppendRun(out, static_cast<char>(kSixelBase + value), run);
    x += run;
  }
}

}  // namespace

int SixelPercent(std::uint8_t channel) {
  return (channel * 100 + 127) / 255;
}

DirtyRect SixelImageArea(const DirtyRect& area, int top) {
  DirtyRect grown = area;
  grown.y0 = top + (area.y0 - top) / kSixelBandHeight * kSixelBandHeight;
  grown.y1 = std::min(kScreenHeight - 1,
                      top + ((area.y1 - top) / kSixelBandHeight + 1) * kSixelBandHeight - 1);
  return grown;
}

DirtyRect SixelChangedArea(const Framebuffer& frame, const DirtyRect& area,
                           const Framebuffer& shown) {
  DirtyRect changed = DirtyRect::NoChange();
  for (int y = area.y0; y <= area.y1; ++y) {
    for (int x = area.x0; x <= area.x1; ++x) {
      if (frame.At(x, y) != shown.At(x, y)) changed.Add(x, y);
    }
  }
  return changed;
}

std::string EncodeSixel(const Framebuffer& frame, const DirtyRect& area, const Framebuffer* shown,
                        int top) {
  const auto painted = [&frame, shown](int x, int y) {
    return shown == nullptr || frame.At(x, y) != shown->At(x, y);
  };
  const DirtyRect changed = shown != nullptr ? SixelChangedArea(frame, area, *shown) : area;
  if (changed.Empty()) return {};
  const DirtyRect image = SixelImageArea(changed, top);
  const int end = image.x1 + 1;

  std::array<bool, kColours> used{};
  for (int y = image.y0; y <= image.y1; ++y) {
    for (int x = image.x0; x < end; ++x) {
      if (painted(x, y)) used[frame.At(x, y) & 15] = true;
    }
  }

  std::string out;
  BeginImage(out, end, image.y1 + 1 - top);
  for (int c = 0; c < kColours; ++c) {
    if (used[c]) DefineColour(out, c);
  }
  out.append(static_cast<std::size_t>((image.y0 - top) / kSixelBandHeight), '-');

  // Per band: the pixel bits of each colour, column by column, and where each colour's last
  // pixel in the band is.
  std::array<std::array<std::uint8_t, kScreenWidth>, kColours> bits{};
  int selected = -1;  // the colour the image paints with now; none before the first band
  for (int band = image.y0; band <= image.y1; band += kSixelBandHeight) {
    std::array<int, kColours> last{};
    last.fill(-1);
    for (auto& row : bits) std::fill(row.begin(), row.begin() + end, std::uint8_t{0});
    const int rows = std::min(kSixelBandHeight, kScreenHeight - band);
    for (int r = 0; r < rows; ++r) {
      for (int x = image.x0; x < end; ++x) {
        if (!painted(x, band + r)) continue;
        const int c = frame.At(x, band + r) & 15;
        bits[c][x] = static_cast<std::uint8_t>(bits[c][x] | (1u << r));
        last[c] = std::max(last[c], x);
      }
    }
    // The colours paint disjoint pixels, so their order is free: the one selected at the end of
    // the band before goes first, and is not selected again.
    bool first = true;
    const auto append_colour = [&](int c) {
      if (!first) out += '$';  // back to the band's first column for the next colour
      first = false;
      if (c != selected) {
        out += '#';
        out += std::to_string(c);
        selected = c;
      }
      AppendBandRow(out, bits[c].data(), last[c] + 1);
    };
    const int carried = selected >= 0 && last[selected] >= 0 ? selected : -1;
    if (carried >= 0) append_colour(carried);
    for (int c = 0; c < kColours; ++c) {
      if (last[c] >= 0 && c != carried) append_colour(c);
    }
    if (band + kSixelBandHeight <= image.y1) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string SixelImages::Whole(const Framebuffer& frame) {
  shown_ = frame;
  scrolling_ = false;  // graphics mode is entered in display mode
  return EncodeSixel(frame, DirtyRect::Whole());
}

std::string SixelImages::Update(const Framebuffer& frame, const DirtyRect& area) {
  const DirtyRect changed = SixelChangedArea(frame, area, shown_);
  std::string out;
  if (!changed.Empty()) {
    // From the top of the screen, in display mode.
    std::string from_top = EncodeSixel(frame, changed, &shown_);
    if (scrolling_) from_top.insert(0, kDisplayMode);
    // From the cursor, in scrolling mode, at the top of the text row the changes begin in; the
    // cursor then moves to the row below the image, which must not scroll the screen.
    std::string placed;
    if (cell_height_ > 0) {
      const int row = changed.y0 / cell_height_;
      const int top = row * cell_height_;
      const int image_bottom = SixelImageArea(changed, top).y1;
      if (image_bottom / cell_height_ + 1 < rows_) {
        placed = (scrolling_ ? "" : std::string(kScrollingMode)) + "\x1b[" +
                 std::to_string(row + 1) + ";1H" + EncodeSixel(frame, changed, &shown_, top);
      }
    }
    const bool place = !placed.empty() && placed.size() < from_top.size();
    out = place ? std::move(placed) : std::move(from_top);
    scrolling_ = place;
  }
  for (int y = area.y0; y <= area.y1; ++y) {
    std::copy_n(&frame.pixels[static_cast<std::size_t>(y) * kScreenWidth + area.x0],
                area.x1 - area.x0 + 1,
                &shown_.pixels[static_cast<std::size_t>(y) * kScreenWidth + area.x0]);
  }
  return out;
}

}  // namespace dampplot
