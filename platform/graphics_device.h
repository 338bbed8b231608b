// The graphics device: one 640x480 screen of 16 palette colours with the classic operations.
// Drawing goes into a framebuffer of palette indices; a Screen shows it (a window) or not (tests,
// pictures). Coordinates are signed 16-bit; everything off the screen is clipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

namespace dampplot {

class Console;
class Screen;

class GraphicsDevice {
 public:
  GraphicsDevice(Screen& screen, Console& console);

  // driver 0 asks for detection; on success driver and mode are written back, the screen is
  // cleared to 0 and the state reset. On failure GraphResult is non-zero and nothing is shown.
  void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
  // Status of the last operation, 0 for success; reading it resets it.
  std::int16_t GraphResult();
  std::int16_t GetMaxX() const;
  std::int16_t GetMaxY() const;
  void SetColor(std::int16_t color);
  void SetBkColor(std::int16_t color);
  void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);
  void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void MoveTo(std::int16_t x, std::int16_t y);
  void LineTo(std::int16_t x, std::int16_t y);
  void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);
  void CloseGraph();

  bool InGraphicsMode() const;
  const Framebuffer& Pixels() const;
  // The title of the window the next InitGraph opens.
  void SetWindowTitle(std::string title);

 private:
  // (helper-owned: state of Part 4.1)
};

}  // namespace dampplot
