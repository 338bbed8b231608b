/*
 * Digs the X11 connection's socket out of SDL's native window information.
 */
#include "devices/window/sdl_window_fd.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace dampplot {

int SdlWindowEventFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL fills the struct only for the version set here.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

}  // namespace dampplot
