// The console and a graphics device whose screen is never shown, wired together: the platform of
// pictures and measurements. The console's bytes and clock are those of `io`.
#pragma once

#include "platform/console/console.h"
#include "platform/console/console_io.h"
#include "platform/graphics/graphics_device.h"
#include "platform/graphics/screen.h"
#include "platform/platform.h"

namespace dampplot {

struct WindowlessDevices {
  explicit WindowlessDevices(ConsoleIo& io) : console(io), graph(screen, console) {}
  WindowlessDevices(const WindowlessDevices&) = delete;
  WindowlessDevices& operator=(const WindowlessDevices&) = delete;

  Console console;
  HeadlessScreen screen;
  GraphicsDevice graph;
  Platform platform{console, graph};
};

}  // namespace dampplot
