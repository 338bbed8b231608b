// The real window: an SDL2 window that shows the framebuffer scaled by a whole factor, paces
// drawing like a period adapter, and hands its keys to the console.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_sink.h"
#include "platform/screen.h"

struct SDL_Window;
struct SDL_Surface;

namespace dampplot {

// Drawing takes this many pixel operations per second in the window.
inline constexpr long kPixelOpsPerSecond = 10'000'000;
// The window shows the drawing at most this many times a second.
inline constexpr int kPresentsPerSecond = 60;

class SdlScreen final : public Screen, public WindowEvents {
 public:
  using Clock = std::chrono::steady_clock;

  SdlScreen() = default;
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
  void PumpEvents(KeySink& sink) override;
  void Flush() override;

  // Running totals since Open, for measurements.
  struct Stats {
    long presents = 0;
    Clock::duration present_time{};
    Clock::duration longest_present{};
    long pixel_ops = 0;
  };
  const Stats& GetStats() const { return stats_; }
  // The video driver in use ("x11", ...), empty while closed.
  std::string DriverName() const;
  // The whole factor the window was opened with.
  int Scale() const { return scale_; }

 private:
  bool StartVideo();
  bool CreateWindow(const std::string& title);
  void OnResize();
  void Present();
  void PresentAll();
  // Copies the framebuffer's rows `area` into the window surface, scaled to the content area.
  void StretchToWindow(const DirtyRect& area);
  void Pace(long pixel_ops);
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
  // Changed since the last present, in framebuffer pixels.
  DirtyRect pending_ = DirtyRect::NoChange();
  // When the drawing handed over so far is done at the fill rate.
  Clock::time_point paced_until_{};
  Clock::time_point next_present_{};
  // A repeat of a held key brings its text along; both are dropped.
  bool last_key_was_repeat_ = false;
  Stats stats_;
};

}  // namespace dampplot
