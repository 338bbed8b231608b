// The descriptor an SDL window's events arrive on, kept apart from the windowing system's
// headers and their macros.
#pragma once

struct SDL_Window;

namespace dampplot {

// The X11 connection's descriptor when the window is on X11, else -1.
int SdlWindowEventFd(SDL_Window* window);

}  // namespace dampplot
