// The real window: an SDL2 window that shows the framebuffer at the largest whole scale that
// fits, centred on black (PlaceContent), paced as every screen a person watches (PacedScreen),
// and hands its keys to the console. A window opened after another one takes its place:
// position, size, maximised and full-screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "devices/window/x11_window_state.h"
#include "platform/console/sleep_clock.h"
#include "platform/graphics/paced_screen.h"
#include "platform/graphics/scaled_copy.h"

struct SDL_Window;
struct SDL_Surface;

namespace dampplot {

class SdlScreen final : public PacedScreen {
 public:
  // Drawing is paced on `clock`, the console's; a wait shows all that was drawn.
  explicit SdlScreen(SleepClock& clock) : PacedScreen(clock, WaitShows::kAll) {}
  // What SDL still holds is let go (the run ended with the window open).
  ~SdlScreen() override { CloseDevice(); }
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Screen. "no display: ..." when no display was named, else the window system's own reason.
  std::string OpenFailure() const override { return failure_; }
  // The title shows the readout after the run's own while the pointer is over the window.
  void SetPointerReadout(const PointerReadout* readout) override;
  // ConsoleWindow
  int EventFd() const override { return event_fd_; }

  using Stats = DrawPacer::Stats;
  // The video driver in use ("x11", ...), empty while closed.
  std::string DriverName() const;
  // The whole factor the picture is shown at.
  int Scale() const { return placement_.scale; }

  // Where a window is on the screen, and how large it is when neither maximised nor full-screen.
  // A place noted for the next window has the corner of the window's frame, where a window is
  // asked for; the open window's place has the corner of its picture.
  struct Place {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximised = false;
    bool full_screen = false;
  };

  // The open window's: where it is and how large, maximised and full-screen as SDL or the
  // window manager has it.
  Place CurrentPlace() const;

 private:
  // PacedScreen
  bool OpenDevice(const std::string& title) override;
  void CloseDevice() override;
  WindowEvents DeviceEvents() override;
  void Present(const DirtyRect& area) override;
  // False once the user has asked to close the window, or it was lost, during the drawing.
  bool AfterSleep() override;

  bool StartVideo();
  bool CreateWindow(const std::string& title);
  // Maximised or full-screen, as the last window was.
  void TakeLastState();
  // Takes the window surface anew and places the picture in it; false when SDL gives none.
  bool OnResize();
  // Maximised and full-screen, as SDL or the X window manager has it.
  WindowManagerState State() const;
  // Notes the window's position and size while it is neither maximised nor full-screen.
  void NotePlace();
  void PresentAll();
  // Draws framebuffer area `area` into the window surface; false when SDL fails.
  bool Paint(const DirtyRect& area);
  // True when the user has asked to close the window; leaves every other event queued.
  bool CloseRequested();
  // The title for the pointer at this point of the window.
  void ReadOut(int window_x, int window_y);
  void ShowTitle(const std::string& title);

  SDL_Window* window_ = nullptr;
  SDL_Surface* window_surface_ = nullptr;
  std::array<std::uint32_t, 16> window_colors_{};  // the palette in the window's pixel format
  ContentPlacement placement_;
  int event_fd_ = -1;
  std::string failure_;      // why the last Open failed
  std::string title_;        // the open window's own title
  std::string shown_title_;  // the title it shows now
  const PointerReadout* readout_ = nullptr;
  Place place_;                      // the open window's
  std::optional<Place> last_place_;  // the last window's, as it closed
  // A repeat of a held key brings its text along; both are dropped.
  bool last_key_was_repeat_ = false;
};

}  // namespace dampplot
