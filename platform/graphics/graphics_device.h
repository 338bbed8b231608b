// The graphics device: one 640x480 screen of 16 palette colours with the classic operations.
// Drawing goes into a framebuffer of palette indices; a Screen shows it (a window) or not (tests,
// pictures). Coordinates are signed 16-bit; everything off the screen is clipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

struct Console;

// InitGraph's driver 0 asks for detection; the one driver and mode it can detect.
inline constexpr std::int16_t kDetectDriver = 0;
inline constexpr std::int16_t kScreenDriver = 1;  // the 640x480, 16-colour screen
inline constexpr std::int16_t kScreenMode = 1;    // its only mode

// GraphResult codes other than 0 (success).
inline constexpr std::int16_t kGraphNotInitialised = -1;  // an operation outside graphics mode
inline constexpr std::int16_t kGraphNotDetected = -2;     // no display graphics can be shown on
inline constexpr std::int16_t kGraphInvalidDriver = -4;   // a driver or mode this device lacks
inline constexpr std::int16_t kGraphInvalidValue = -11;   // a colour or text style it lacks

// Text sizes beyond these are taken as the nearest one.
inline constexpr std::int16_t kMinTextSize = 1;
inline constexpr std::int16_t kMaxTextSize = 10;

class GraphicsDevice {
 public:
  GraphicsDevice(Screen& screen, Console& console);

  // driver 0 asks for detection; on success driver and mode are written back, the screen is
  // cleared to 0 and the state reset. On failure GraphResult is non-zero and nothing is shown.
  void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
  // Status of the last operation, 0 for success; reading it resets it.
  std::int16_t GraphResult();
  // Why the last InitGraph that failed did, in a few words for the user; a line for each device
  // that was tried.
  const std::string& InitFailure() const { return failure_; }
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
  // What the window reads out under the pointer while graphics mode is on (Screen); CloseGraph
  // ends it.
  void SetPointerReadout(const PointerReadout* readout);

  // The state later drawing uses.
  std::int16_t GetColor() const { return color_; }
  std::int16_t GetBkColor() const { return bk_color_; }
  std::int16_t GetTextSize() const { return text_size_; }
  std::int16_t GetX() const { return x_; }
  std::int16_t GetY() const { return y_; }

 private:
  // False, with GraphResult set, when not in graphics mode.
  bool Ready();
  void ResetState();
  // Sets every pixel drawn since the last clear back to 0.
  void ClearDrawn();
  // The pixel operations of one drawing call; Report hands them to the screen.
  void Plot(int x, int y);
  // Plot at each point from (x0, y0) to (x1, y1), a row or a column with the smaller end
  // first: the same pixels, operations and changed area, in one pass.
  void PlotStraight(int x0, int y0, int x1, int y1);
  void FillClipped(int x0, int y0, int x1, int y1);
  void DrawLine(int x1, int y1, int x2, int y2);
  void Report();
  // Hands the drawing to the screen; a screen closed meanwhile makes the break stop.
  void Show(const DirtyRect& changed, long pixel_ops);

  Screen& screen_;
  Console& console_;
  Framebuffer frame_;
  std::string title_;
  std::string failure_;
  // Graphics mode is on: the screen is open. The one record of it; the terminal's signal
  // handlers keep their own of what the terminal shows.
  bool graphics_ = false;
  std::int16_t result_ = 0;
  std::int16_t color_ = 15;
  std::int16_t bk_color_ = 0;
  std::int16_t text_size_ = 1;
  std::int16_t x_ = 0;
  std::int16_t y_ = 0;
  // The drawing call under way: the pixels it changed and the pixel operations it took.
  DirtyRect changed_ = DirtyRect::NoChange();
  long pixel_ops_ = 0;
  // Where the frame may differ from 0: everything changed since it was last cleared.
  DirtyRect drawn_ = DirtyRect::NoChange();
};

}  // namespace dampplot
