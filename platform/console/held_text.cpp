/*
 * Passes console bytes and diagnostic lines straight on, or queues both in one list while holding,
 * so that Release replays them in order.
 */
#include "platform/console/held_text.h"

namespace dampplot {

void HeldText::Release() {
  holding_ = false;
  for (const Held& held : held_) {
    if (held.message) {
      io_.WriteMessage(held.text);
    } else {
      io_.Write(held.text);
    }
  }
  held_.clear();
}

void HeldText::Write(std::string_view bytes) {
  if (!holding_) {
    io_.Write(bytes);
  } else if (!held_.empty() && !held_.back().message) {
    // Adjoining writes share an entry: "a", "b", a message, then "c" leave three.
    held_.back().text += bytes;
  } else {
    held_.push_back({false, std::string(bytes)});
  }
}

void HeldText::WriteMessage(std::string_view line) {
  if (holding_) {
    held_.push_back({true, std::string(line)});
  } else {
    io_.WriteMessage(line);
  }
}

}  // namespace dampplot
