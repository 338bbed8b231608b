// Where the framebuffer is shown. The window-less screen shows nothing and never paces, for
// tests and pictures; SdlScreen is a real window.
#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace dampplot {

class KeySink;
class WindowEvents;

struct DirtyRect {
  int x0, y0, x1, y1;  // inclusive, already clipped to the screen
};

class Screen {
 public:
  virtual ~Screen() = default;
  // False when graphics cannot be shown here (no display).
  virtual bool Open(const std::string& title, KeySink& keys) = 0;
  virtual void Close() = 0;
  // After each drawing call: what changed and how many pixel operations it took.
  virtual void Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) = 0;
  // The open window's events for the console's waits, or nullptr.
  virtual WindowEvents* Events() = 0;
};

class HeadlessScreen final : public Screen {
 public:
  explicit HeadlessScreen(bool available = true) : available_(available) {}
  bool Open(const std::string&, KeySink&) override { return available_; }
  void Close() override {}
  void Drawn(const Framebuffer&, const DirtyRect&, long) override {}
  WindowEvents* Events() override { return nullptr; }

 private:
  bool available_;
};

}  // namespace dampplot
