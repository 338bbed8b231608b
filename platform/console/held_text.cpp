#include "platform/console/held_text.h"

namespace dampplot {

void HeldText::Release() {
  holding_ = false;
  if (held_.empty()) return;
  io_.Write(held_);
  held_.clear();
}

void HeldText::Write(std::string_view bytes) {
  if (holding_) {
    held_ += bytes;
  } else {
    io_.Write(bytes);
  }
}

}  // namespace dampplot
