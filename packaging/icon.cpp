#include "packaging/icon.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "display/plot_geometry.h"

namespace dampplot {
namespace {

// The screen's colours by the order the plot draws them, the last drawn first: f3, f2 and f1,
// the axes, the frame. Any other colour comes before black and after these.
constexpr std::array<std::int16_t, 6> kDrawnLast = {colors::kYellow,     colors::kRed,
                                                    colors::kLightGreen, colors::kWhite,
                                                    colors::kBlue,       colors::kLightGrey};

int Rank(std::uint8_t colour) {
  if (colour == colors::kBlack) return static_cast<int>(kDrawnLast.size()) + 1;
  const auto* found = std::find(kDrawnLast.begin(), kDrawnLast.end(), colour);
  return static_cast<int>(found - kDrawnLast.begin());
}

}  // namespace

IndexedImage PlotIcon(const Framebuffer& frame) {
  constexpr int kWidth = FrameRight - FrameLeft + 1;   // 463
  constexpr int kHeight = FrameBottom - FrameTop + 1;  // 403
  // The smallest whole block that fits the frame's longer side into the icon.
  constexpr int kBlock = (std::max(kWidth, kHeight) + kIconSize - 1) / kIconSize;
  constexpr int kColumns = (kWidth + kBlock - 1) / kBlock;
  constexpr int kRows = (kHeight + kBlock - 1) / kBlock;
  constexpr int kLeft = (kIconSize - kColumns) / 2;
  constexpr int kTop = (kIconSize - kRows) / 2;

  IndexedImage icon;
  icon.width = kIconSize;
  icon.height = kIconSize;
  icon.pixels.assign(static_cast<std::size_t>(kIconSize * kIconSize), colors::kBlack);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::uint8_t shown = colors::kBlack;
      for (int y = row * kBlock; y < std::min((row + 1) * kBlock, kHeight); ++y) {
        for (int x = column * kBlock; x < std::min((column + 1) * kBlock, kWidth); ++x) {
          const std::uint8_t colour = frame.At(FrameLeft + x, FrameTop + y);
          if (Rank(colour) < Rank(shown)) shown = colour;
        }
      }
      icon.pixels[static_cast<std::size_t>((kTop + row) * kIconSize + kLeft + column)] = shown;
    }
  }
  return icon;
}

IndexedImage Enlarged(const IndexedImage& image, int scale) {
  IndexedImage large;
  large.width = image.width * scale;
  large.height = image.height * scale;
  large.pixels.resize(static_cast<std::size_t>(large.width * large.height));
  for (int y = 0; y < large.height; ++y) {
    for (int x = 0; x < large.width; ++x) {
      large.pixels[static_cast<std::size_t>(y * large.width + x)] = image.At(x / scale, y / scale);
    }
  }
  return large;
}

std::string IcoHoldingPng(const std::string& png, int size) {
  std::string ico;
  const auto little_endian = [&ico](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) ico.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  constexpr std::uint32_t kHeaderBytes = 6 + 16;  // the file's header, one image's entry
  little_endian(0, 2);                            // reserved
  little_endian(1, 2);                            // an icon, not a cursor
  little_endian(1, 2);                            // one image
  // The width and the height, a byte each, in which 0 stands for 256.
  const auto side = static_cast<std::uint32_t>(size == kMaxIcoSize ? 0 : size);
  little_endian(side, 1);
  little_endian(side, 1);
  little_endian(0, 1);  // no palette of the icon's own: the PNG has its own
  little_endian(0, 1);  // reserved
  little_endian(1, 2);  // colour planes
  // Bits per pixel: a palette index's, the PNG's bit depth.
  constexpr std::size_t kBitDepthAt = 24;  // in the PNG's first chunk, its header
  little_endian(png.size() > kBitDepthAt ? static_cast<std::uint8_t>(png[kBitDepthAt]) : 0, 2);
  little_endian(static_cast<std::uint32_t>(png.size()), 4);
  little_endian(kHeaderBytes, 4);
  return ico + png;
}

}  // namespace dampplot
