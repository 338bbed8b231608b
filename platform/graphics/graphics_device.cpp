#include "platform/graphics/graphics_device.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "platform/console/console.h"
#include "platform/graphics/font8x8.h"

namespace dampplot {
namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;

bool IsPaletteColor(std::int16_t color) {
  return color >= 0 && color < 16;
}

}  // namespace

GraphicsDevice::GraphicsDevice(Screen& screen, Console& console)
    : screen_(screen), console_(console) {}

void GraphicsDevice::InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view) {
  // The driver is built in, so the path it would be loaded from plays no part.
  if (driver != kDetectDriver && (driver != kScreenDriver || mode != kScreenMode)) {
    result_ = kGraphInvalidDriver;
    failure_ = "no such graphics driver or mode";
    return;
  }
  if (!graphics_) {
    if (!screen_.Open(title_)) {
      result_ = kGraphNotDetected;
      failure_ = screen_.OpenFailure();
      return;
    }
    graphics_ = true;
    console_.keys.AttachWindow(screen_.Window());
  }
  driver = kScreenDriver;
  mode = kScreenMode;
  ResetState();
  ClearDrawn();
  Show(DirtyRect::Whole(), 0);
  result_ = 0;
}

// Only what was drawn since the last clear can differ from 0: a frame that starts blank, as a
// device's does, costs no clear at all.
void GraphicsDevice::ClearDrawn() {
  if (drawn_.Empty()) return;
  const auto width = static_cast<std::size_t>(drawn_.x1 - drawn_.x0 + 1);
  for (int y = drawn_.y0; y <= drawn_.y1; ++y) {
    std::fill_n(&frame_.At(drawn_.x0, y), width, std::uint8_t{0});
  }
  drawn_ = DirtyRect::NoChange();
}

void GraphicsDevice::ResetState() {
  color_ = 15;
  bk_color_ = 0;
  text_size_ = 1;
  x_ = 0;
  y_ = 0;
}

std::int16_t GraphicsDevice::GraphResult() {
  return std::exchange(result_, std::int16_t{0});
}

std::int16_t GraphicsDevice::GetMaxX() const {
  return kMaxX;
}
std::int16_t GraphicsDevice::GetMaxY() const {
  return kMaxY;
}

bool GraphicsDevice::Ready() {
  if (!graphics_) result_ = kGraphNotInitialised;
  return graphics_;
}

void GraphicsDevice::SetColor(std::int16_t color) {
  if (!Ready()) return;
  if (!IsPaletteColor(color)) {
    result_ = kGraphInvalidValue;
    return;
  }
  color_ = color;
}

void GraphicsDevice::SetBkColor(std::int16_t color) {
  if (!Ready()) return;
  if (!IsPaletteColor(color)) {
    result_ = kGraphInvalidValue;
    return;
  }
  bk_color_ = color;
}

void GraphicsDevice::SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size) {
  if (!Ready()) return;
  // Only the built-in 8x8 font, written horizontally, is available.
  if (font != 0 || direction != 0) {
    result_ = kGraphInvalidValue;
    return;
  }
  text_size_ = std::clamp(size, kMinTextSize, kMaxTextSize);
}

void GraphicsDevice::Plot(int x, int y) {
  if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return;
  ++pixel_ops_;
  std::uint8_t& pixel = frame_.At(x, y);
  const auto color = static_cast<std::uint8_t>(color_);
  if (pixel != color) {
    pixel = color;
    changed_.Add(x, y);
  }
}

void GraphicsDevice::PlotStraight(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kMaxX);
  y1 = std::min(y1, kMaxY);
  if (x0 > x1 || y0 > y1) return;
  const bool along_row = y0 == y1;
  const int count = x1 - x0 + y1 - y0 + 1;
  pixel_ops_ += count;
  const auto color = static_cast<std::uint8_t>(color_);
  std::uint8_t* const start = &frame_.At(x0, y0);
  const std::ptrdiff_t step = along_row ? 1 : kScreenWidth;
  int first = -1;
  int last = -1;
  for (int i = 0; i < count; ++i) {
    std::uint8_t& pixel = start[i * step];
    if (pixel == color) continue;
    pixel = color;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return;
  if (along_row) {
    changed_.Add(x0 + first, y0);
    changed_.Add(x0 + last, y0);
  } else {
    changed_.Add(x0, y0 + first);
    changed_.Add(x0, y0 + last);
  }
}

void GraphicsDevice::FillClipped(int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) PlotStraight(x0, y, x1, y);
}

// Bresenham's line, both end points included. The line is always traced from the end with the
// smaller major coordinate, so swapping the end points gives the same pixels. Every point is
// visited and clipped on its own, so a clipped line keeps exactly the pixels of the whole one.
void GraphicsDevice::DrawLine(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  if (dx == 0 || dy == 0) {
    PlotStraight(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  } else if (dx >= dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = y2 >= y1 ? 1 : -1;
    int error = 2 * dy - dx;
    for (int x = x1, y = y1; x <= x2; ++x) {
      Plot(x, y);
      if (error > 0) {
        y += step;
        error -= 2 * dx;
      }
      error += 2 * dy;
    }
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = x2 >= x1 ? 1 : -1;
    int error = 2 * dx - dy;
    for (int y = y1, x = x1; y <= y2; ++y) {
      Plot(x, y);
      if (error > 0) {
        x += step;
        error -= 2 * dy;
      }
      error += 2 * dx;
    }
  }
}

void GraphicsDevice::Report() {
  const DirtyRect changed = std::exchange(changed_, DirtyRect::NoChange());
  const long pixel_ops = std::exchange(pixel_ops_, 0);
  drawn_.Add(changed);
  if (pixel_ops > 0) Show(changed, pixel_ops);
}

void GraphicsDevice::Show(const DirtyRect& changed, long pixel_ops) {
  // A window closed during a long drawing stops the run there, as a close during a wait does.
  if (!screen_.Drawn(frame_, changed, pixel_ops)) console_.keys.BreakNow();
}

void GraphicsDevice::Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!Ready()) return;
  DrawLine(x1, y1, x2, y2);
  Report();
}

void GraphicsDevice::MoveTo(std::int16_t x, std::int16_t y) {
  if (!Ready()) return;
  x_ = x;
  y_ = y;
}

void GraphicsDevice::LineTo(std::int16_t x, std::int16_t y) {
  if (!Ready()) return;
  DrawLine(x_, y_, x, y);
  x_ = x;
  y_ = y;
  Report();
}

void GraphicsDevice::Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  if (!Ready()) return;
  DrawLine(x1, y1, x2, y1);
  DrawLine(x2, y1, x2, y2);
  DrawLine(x2, y2, x1, y2);
  DrawLine(x1, y2, x1, y1);
  Report();
}

// Each character fills a cell of 8n x 8n pixels; only the glyph's pixels are set, as n x n
// blocks. A cell that reaches the screen costs its whole area in pixel operations: the pace of
// text is that of writing every cell whole.
void GraphicsDevice::OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  if (!Ready()) return;
  if (x < 0) return;
  const int n = text_size_;
  const int cell = kGlyphSize * n;
  const int top = y;
  if (top > kMaxY || top + cell - 1 < 0) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const long left = x + static_cast<long>(i) * cell;
    if (left > kMaxX) break;
    const int cell_x = static_cast<int>(left);
    const long ops_before = pixel_ops_;
    const GlyphRows& glyph = Glyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < kGlyphSize; ++row) {
      // The set bits of the row, from the left one.
      for (unsigned bits = glyph[row]; bits != 0;) {
        const int col = std::countl_zero(static_cast<std::uint8_t>(bits));
        bits &= ~(0x80u >> col);
        const int px = cell_x + col * n;
        const int py = top + row * n;
        FillClipped(px, py, px + n - 1, py + n - 1);
      }
    }
    pixel_ops_ = ops_before + static_cast<long>(cell) * cell;
  }
  Report();
}

void GraphicsDevice::CloseGraph() {
  if (!graphics_) return;
  graphics_ = false;
  console_.keys.AttachWindow(nullptr);
  screen_.Close();
  // Back in text mode the screen is blank, the cursor top left.
  console_.ClearScreen();
}

bool GraphicsDevice::InGraphicsMode() const {
  return graphics_;
}
const Framebuffer& GraphicsDevice::Pixels() const {
  return frame_;
}
void GraphicsDevice::SetPointerReadout(const PointerReadout* readout) {
  if (graphics_) screen_.SetPointerReadout(readout);
}

void GraphicsDevice::SetWindowTitle(std::string title) {
  title_ = std::move(title);
}

}  // namespace dampplot
