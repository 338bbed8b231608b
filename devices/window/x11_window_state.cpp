/*
 * Asks the X server for the window's _NET_WM_STATE list and reduces it to two flags, with nullopt
 * for a window that is not on X11 or a request that fails.
 */
#include "devices/window/x11_window_state.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace dampplot {

std::optional<WindowManagerState> ReadX11WindowState(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the structure, so it is set ahead of the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, info.info.x11.window, state, 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) != Success) {
    return std::nullopt;
  }
  WindowManagerState result;
  bool vertically = false;
  bool horizontally = false;
  // A window without the property still gives Success, with type None: both flags then stay false.
  // Xlib delivers format 32 items as longs, the size of an Atom, even where a long has 64 bits.
  if (type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      vertically = vertically || atoms[i] == vertical;
      horizontally = horizontally || atoms[i] == horizontal;
      result.full_screen = result.full_screen || atoms[i] == full_screen;
    }
  }
  if (data != nullptr) XFree(data);
  // A window stretched in one direction only does not count.
  result.maximised = vertically && horizontally;
  return result;
}

}  // namespace dampplot
