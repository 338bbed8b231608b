// Images by kitty's graphics protocol. The whole screen is one image, the base, placed at the
// top-left corner of the screen; each update is a small image of its rectangle placed above it at
// its cell and the pixels within that cell. Once kMaxLiveUpdates images are above the base, the
// updates are replaced by one patch, an image of the rectangle they cover, placed between the
// base and the updates still to come, and deleted in one command; once kMaxPatches patches are
// there, the whole screen is sent afresh as a new base and everything below it deleted. So the
// terminal keeps a bounded number of images, and what it is sent stays close to the updates
// themselves. Pixels go as raw RGB compressed with zlib or as a PNG, whichever is smaller; every
// transmission is split into chunks of kKittyChunk base64 bytes, and the terminal's replies are
// suppressed, so that none is taken for a key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/terminal_graphics/terminal_images.h"

namespace dampplot {

inline constexpr std::size_t kKittyChunk = 4096;
// Images shown at most above one base image, patches and updates.
inline constexpr int kMaxLiveUpdates = 60;
// Patches at most among them: then a new base.
inline constexpr int kMaxPatches = 20;
// The layers (z-index) of the images, bottom up; an image lies above those of its layer sent
// before it.
inline constexpr int kBaseLayer = 0;
inline constexpr int kPatchLayer = 1;
inline constexpr int kUpdateLayer = 2;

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

  // The images the terminal keeps now, bottom up: the base, the patches, the updates.
  std::vector<std::uint32_t> LiveImages() const;

 private:
  std::string SendBase(const Framebuffer& frame);
  // The pixels of `area` as a new image in `layer`, placed where they lie on the screen.
  std::string Place(const Framebuffer& frame, const DirtyRect& area, int layer,
                    std::uint32_t id) const;

  int cell_width_ = 1, cell_height_ = 1;
  std::uint32_t next_id_ = 1;
  std::uint32_t base_ = 0;  // 0 before the first
  std::vector<std::uint32_t> patches_;
  std::vector<std::uint32_t> updates_;
  DirtyRect updates_area_ = DirtyRect::NoChange();  // what the updates cover
};

}  // namespace dampplot
