// The real window: an SDL2 window that shows the framebuffer scaled by a whole factor, paces
// drawing like a period adapter (DrawPacer), and hands its keys to the console.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_io.h"
#include "platform/draw_pacer.h"
#include "platform/key_sink.h"
#include "platform/screen.h"

struct SDL_Window;
struct SDL_Surface;

namespace dampplot {

class SdlScreen final : public Screen, public WindowEvents, private DrawPacer::Target {
 public:
  // Drawing is paced on `clock`, the console's.
  explicit SdlScreen(ConsoleIo& clock) : pacer_(clock, *this) {}
  ~SdlScreen() override;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Screen
  bool Open(const std::string& title, KeySink& keys) override;
  void Close() override;
  void Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  WindowEvents* Events() override;

  // WindowEvents. PumpEvents shows what is pending first, so a wait may call it alone.
  int EventFd() const override;
  int PumpEvents(KeySink& sink) override;
  void Flush() override;

  // Running totals since Open, for measurements.
  using Stats = DrawPacer::Stats;
  const Stats& GetStats() const { return pacer_.GetStats(); }
  // The video driver in use ("x11", ...), empty while closed.
  std::string DriverName() const;
  // The whole factor the window was opened with.
  int Scale() const { return scale_; }

 private:
  bool StartVideo();
  bool CreateWindow(const std::string& title);
  void OnResize();
  // DrawPacer::Target
  void Present(const DirtyRect& area) override;
  void AfterSleep() override;
  void PresentAll();
  // Copies the framebuffer's rows `area` into the window surface, scaled to the content area.
  void StretchToWindow(const DirtyRect& area);
  // True when the user has asked to close the window; leaves every other event queued.
  bool CloseRequested();

  SDL_Window* window_ = nullptr;
  KeySink* keys_ = nullptr;  // the sink of the open window, for a close during paced drawing
  SDL_Surface* frame_surface_ = nullptr;  // 8-bit paletted copy of the framebuffer
  SDL_Surface* window_surface_ = nullptr;
  std::array<std::uint32_t, 16> window_colors_{};  // the palette in the window's pixel format
  int scale_ = 1;
  // Where the 640x480 content lies in the window, kept at 4:3.
  int content_x_ = 0;
  int content_y_ = 0;
  int content_w_ = 0;
  int content_h_ = 0;
  // For each window column of the content, the framebuffer column it shows.
  std::vector<int> source_column_;
  int event_fd_ = -1;
  DrawPacer pacer_;
  // A repeat of a held key brings its text along; both are dropped.
  bool last_key_was_repeat_ = false;
};

}  // namespace dampplot
