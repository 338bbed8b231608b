// Where the framebuffer is shown. The window-less screen shows nothing and never paces, for
// tests and pictures; the screens a person watches are PacedScreens (a window, the page's
// canvas, the terminal). Whether graphics mode is on is the graphics device's to know: it opens
// and closes its screen in pairs and calls the rest only in between. A run that ends in
// graphics mode leaves its screen open: the page goes on showing the picture, and a desktop
// screen puts itself away as it goes.
#pragma once

#include <string>

#include "platform/graphics/framebuffer.h"

namespace dampplot {

class ConsoleWindow;

struct DirtyRect {
  int x0, y0, x1, y1;  // inclusive, already clipped to the screen

  // A drawing call that changed no pixel reports an empty rectangle (x1 < x0).
  static constexpr DirtyRect NoChange() { return {0, 0, -1, -1}; }
  static constexpr DirtyRect Whole() { return {0, 0, kScreenWidth - 1, kScreenHeight - 1}; }
  bool Empty() const { return x1 < x0 || y1 < y0; }
  void Add(int x, int y) {
    if (Empty()) {
      *this = {x, y, x, y};
      return;
    }
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  void Add(const DirtyRect& other) {
    if (other.Empty()) return;
    Add(other.x0, other.y0);
    Add(other.x1, other.y1);
  }
  friend bool operator==(const DirtyRect&, const DirtyRect&) = default;
};

// What the picture shows at a point of the screen, in words for a readout beside it (the
// window's title); empty where it shows nothing to read.
class PointerReadout {
 public:
  virtual ~PointerReadout() = default;
  virtual std::string TextAt(int x, int y) const = 0;
};

// The title of a screen that reads out what lies under the pointer: its own, and the readout
// after it where there is one.
inline std::string ReadoutTitle(const std::string& title, const std::string& readout) {
  return readout.empty() ? title : title + " - " + readout;
}

class Screen {
 public:
  virtual ~Screen() = default;
  // False when graphics cannot be shown here (no display).
  virtual bool Open(const std::string& title) = 0;
  // After a failed Open: why, in a few words for the user ("no display: ...").
  virtual std::string OpenFailure() const { return "no display"; }
  virtual void Close() = 0;
  // After each drawing call: what changed and how many pixel operations it took. `changed` may
  // be empty when the call only overwrote pixels with their own colour or drew off the screen.
  // False when the user closed the screen meanwhile (a long drawing lets a window close): the
  // run then makes the break stop.
  virtual bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) = 0;
  // The window whose events the console's waits read while the screen is open, or nullptr.
  virtual ConsoleWindow* Window() = 0;
  // While set, the point of the screen under the pointer is read out beside the picture, never
  // on it; nullptr ends it. A screen with no pointer reads nothing.
  virtual void SetPointerReadout(const PointerReadout* /*readout*/) {}
};

class HeadlessScreen final : public Screen {
 public:
  explicit HeadlessScreen(bool available = true) : available_(available) {}
  bool Open(const std::string&) override { return available_; }
  std::string OpenFailure() const override { return "no screen to show graphics on"; }
  void Close() override {}
  bool Drawn(const Framebuffer&, const DirtyRect&, long) override { return true; }
  ConsoleWindow* Window() override { return nullptr; }

 private:
  bool available_;
};

}  // namespace dampplot
