#include "devices/window/sdl_x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

namespace dampplot {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's handlers take no context of their own: what they need is kept here. There is one
// window at a time.
std::atomic<WindowLoss> g_loss{WindowLoss::kNone};
Display* g_display = nullptr;
Window g_window = 0;
XErrorHandler g_previous_error_handler = nullptr;
XIOErrorHandler g_previous_io_error_handler = nullptr;
bool g_watching = false;

// Another client destroyed the window: every request on it fails from then on. Other errors are
// left to the handler before.
int OnXError(Display* display, XErrorEvent* error) {
  const bool about_window = error->resourceid == g_window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (about_window) {
    WindowLoss none = WindowLoss::kNone;
    g_loss.compare_exchange_strong(none, WindowLoss::kWindow);
    return 0;
  }
  return g_previous_error_handler != nullptr ? g_previous_error_handler(display, error) : 0;
}

// The connection is gone. Xlib calls the exit handler next, which returns here instead of ending
// the process; every later call on the display then does nothing.
int OnXIoError(Display*) {
  g_loss = WindowLoss::kDisplay;
  return 0;
}

void OnXIoErrorExit(Display*, void*) {
  g_loss = WindowLoss::kDisplay;
}
#endif

}  // namespace

void WatchWindowSystem(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  g_loss = WindowLoss::kNone;
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  g_previous_error_handler = XSetErrorHandler(OnXError);
  g_previous_io_error_handler = XSetIOErrorHandler(OnXIoError);
  XSetIOErrorExitHandler(info.info.x11.display, OnXIoErrorExit, nullptr);
  g_watching = true;
#else
  (void)window;
#endif
}

void UnwatchWindowSystem() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!g_watching) return;
  // The errors of requests made so far (on a window destroyed by another program) come here,
  // not to the handler before, which would end the process.
  if (g_loss != WindowLoss::kDisplay) XSync(g_display, False);
  XSetErrorHandler(g_previous_error_handler);
  XSetIOErrorHandler(g_previous_io_error_handler);
  g_display = nullptr;
  g_window = 0;
  g_watching = false;
#endif
}

WindowLoss LostWindowSystem() {
#if defined(SDL_VIDEO_DRIVER_X11)
  return g_loss;
#else
  return WindowLoss::kNone;
#endif
}

}  // namespace dampplot
