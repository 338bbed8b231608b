// Images by kitty's graphics protocol. The whole screen is one image, placed at the top-left
// corner of the screen; each update is a small image of its rectangle placed above it at its
// cell and the pixels within that cell. Once kMaxLiveUpdates are shown, the whole screen is
// sent afresh as a new base image and the ones below it are deleted, so the terminal keeps a
// bounded number. Pixels go as raw RGB compressed with zlib or as a PNG, whichever is smaller;
// every transmission is split into chunks of kKittyChunk base64 bytes, and the terminal's
// replies are suppressed, so that none is taken for a key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/terminal_graphics/terminal_images.h"

namespace dampplot {

inline constexpr std::size_t kKittyChunk = 4096;
// Update images shown at most above one base image.
inline constexpr int kMaxLiveUpdates = 60;

// The base64 form of `bytes`, padded.
std::string Base64(std::string_view bytes);

// One transmit-and-place command, `keys` first, the payload chunked: "ESC _G keys,m=1;chunk
// ESC \", then "ESC _G m=1,q=2;chunk ESC \" ..., the last one with m=0 (a single chunk has no m).
std::string KittyTransmit(std::string_view keys, std::string_view payload);

// The pixels of `area` of the framebuffer in the smaller of the two forms: the keys that name
// the form ("f=24,s=W,v=H,o=z" or "f=100") and the bytes.
struct KittyPixels {
  std::string keys;
  std::string bytes;
};
KittyPixels EncodeKittyPixels(const Framebuffer& frame, const DirtyRect& area);

class KittyImages final : public TerminalImages {
 public:
  // Updates are placed by cell: the terminal's cell size in pixels, both positive.
  void SetCellSize(int width, int height) {
    cell_width_ = width;
    cell_height_ = height;
  }

  std::string Whole(const Framebuffer& frame) override;
  std::string Update(const Framebuffer& frame, const DirtyRect& area) override;

  // The images the terminal keeps now: the base and the updates above it.
  const std::vector<std::uint32_t>& LiveImages() const { return live_; }

 private:
  std::string SendBase(const Framebuffer& frame);

  int cell_width_ = 1, cell_height_ = 1;
  std::uint32_t next_id_ = 1;
  std::vector<std::uint32_t> live_;  // the base image first
};

}  // namespace dampplot
