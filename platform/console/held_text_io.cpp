/*
 * Joins the writes made while holding into one string, which Release sends whole.
 */
#include "platform/console/held_text_io.h"

namespace dampplot {

void HeldTextIo::Release() {
  holding_ = false;
  // Spares io_ an empty Write.
  if (held_.empty()) return;
  io_.Write(held_);
  held_.clear();
}

void HeldTextIo::Write(std::string_view bytes) {
  if (holding_) {
    held_ += bytes;
  } else {
    io_.Write(bytes);
  }
}

}  // namespace dampplot
