// The X11 connection under an SDL window: its failures, which Xlib would otherwise end the
// process over (status 1 and a message of its own), are noted so the window's user can end the
// run as a closed window ends it. Kept apart from the windowing system's headers and macros.
#pragma once

struct SDL_Window;

namespace dampplot {

enum class WindowLoss {
  kNone,
  kDisplay,  // the connection to the X server is gone (killed, or the server ended)
  kWindow,   // another program destroyed the window
};

// Watches the X connection of `window` (when it is on X11) until UnwatchWindowSystem, which is
// called once the window is destroyed and before the video subsystem quits.
void WatchWindowSystem(SDL_Window* window);
void UnwatchWindowSystem();
// What was lost since the window was watched, if anything.
WindowLoss LostWindowSystem();

}  // namespace dampplot
