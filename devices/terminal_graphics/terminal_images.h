// How a protocol turns the framebuffer into what the terminal shows: the whole screen as the
// first image after entering graphics mode, then what changed, area by area. Each protocol
// keeps what it needs of what the terminal shows.
#pragma once

#include <string>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

class TerminalImages {
 public:
  virtual ~TerminalImages() = default;
  // The whole screen on a terminal that has just entered graphics mode: nothing it showed
  // before is left.
  virtual std::string Whole(const Framebuffer& frame) = 0;
  // The pixels of `area` (not empty) as the framebuffer has them now.
  virtual std::string Update(const Framebuffer& frame, const DirtyRect& area) = 0;
};

}  // namespace dampplot
