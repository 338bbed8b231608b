// The console and a graphics device whose screen is never shown, wired together: the platform of
// pictures and measurements. The console's bytes and clock are those of `io`.
#pragma once

#include "platform/console.h"
#include "platform/console_io.h"
#include "platform/graphics_device.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace dampplot {

struct WindowlessPlatform {
  explicit WindowlessPlatform(ConsoleIo& io) : console(io), graph(screen, console) {}
  WindowlessPlatform(const WindowlessPlatform&) = delete;
  WindowlessPlatform& operator=(const WindowlessPlatform&) = delete;

  Console console;
  HeadlessScreen screen;
  GraphicsDevice graph;
  Platform platform{console, graph};
};

}  // namespace dampplot
