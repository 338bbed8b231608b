// What the X window manager says of a window's state. SDL 2 does not follow a window manager
// that maximises a window or makes it full-screen, so the window reads it from the window's
// _NET_WM_STATE itself.
#pragma once

#include <optional>

struct SDL_Window;

namespace dampplot {

struct WindowManagerState {
  bool maximised = false;
  bool full_screen = false;
};

// nullopt when the window is not an X11 window or its state cannot be read.
std::optional<WindowManagerState> ReadX11WindowState(SDL_Window* window);

}  // namespace dampplot
