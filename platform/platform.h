// The platform services a phase of the run may call.
#pragma once

#include "platform/console/console.h"
#include "platform/graphics/graphics_device.h"

namespace dampplot {

struct Platform {
  Console& console;
  GraphicsDevice& graph;
};

}  // namespace dampplot
