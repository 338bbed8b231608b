// The devices of a real run, wired once: the terminal as the console, and graphics on a window
// or, where no window can be opened, on the terminal itself. Members are destroyed in reverse
// order: graphics mode is left first, then the console's held text is written, then the
// terminal is put back as it was found.
#pragma once

#include "devices/terminal/terminal_io.h"
#include "devices/terminal_graphics/terminal_graphics_screen.h"
#include "devices/window/sdl_screen.h"
#include "platform/console/console.h"
#include "platform/graphics/detected_screen.h"
#include "platform/graphics/graphics_device.h"
#include "platform/platform.h"

namespace dampplot {

struct DesktopDevices {
  TerminalIo terminal;
  Console console{terminal};
  SdlScreen window{terminal};
  TerminalGraphicsScreen terminal_graphics{terminal, console.output};
  DetectedScreen screen{{&window, &terminal_graphics}};
  GraphicsDevice graph{screen, console};
  Platform platform{console, graph};
};

}  // namespace dampplot
