// A window-less graphics device on an in-memory console, with a log of what the screen was
// told, so tests can see every drawing call and every pause in the order they happened.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/graphics_device.h"
#include "platform/graphics/screen.h"
#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

// One thing that happened on the device or the clock, in order.
struct DisplayEvent {
  enum class Kind { kDrawn, kPause };
  Kind kind;
  // kDrawn only: the pixels the call changed, and the device's current position and colour
  // after it (after a LineTo, the vertex it drew to).
  DirtyRect changed{};
  int pen_x = 0;
  int pen_y = 0;
  int color = 0;
};

// Logs every drawing call and keeps the picture as it stood at each of them.
class RecordingScreen final : public Screen {
 public:
  bool Open(const std::string&) override {
    ++opens;
    return true;
  }
  void Close() override {
    ++closes;
    if (last_frame) at_close.push_back(*last_frame);
  }
  bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long) override {
    events->push_back(
        {DisplayEvent::Kind::kDrawn, changed, device->GetX(), device->GetY(), device->GetColor()});
    if (!last_frame) last_frame = std::make_unique<Framebuffer>();
    *last_frame = frame;
    if (on_drawn) on_drawn(frame, changed);
    return true;
  }
  ConsoleWindow* Window() override { return nullptr; }

  std::vector<DisplayEvent>* events = nullptr;
  const GraphicsDevice* device = nullptr;
  // Called after each drawing call, with the picture as it stands then.
  std::function<void(const Framebuffer&, const DirtyRect&)> on_drawn;
  std::unique_ptr<Framebuffer> last_frame;
  std::vector<Framebuffer> at_close;  // the picture each time graphics mode was left
  int opens = 0;
  int closes = 0;
};

struct DisplayBench {
  explicit DisplayBench(std::string input = "",
                        MemoryConsoleIo::InputKind kind = MemoryConsoleIo::InputKind::kPiped)
      : io(std::move(input), kind), console(io), graph(screen, console) {
    screen.events = &events;
    screen.device = &graph;
    io.on_wait = [this] { events.push_back({DisplayEvent::Kind::kPause, {}}); };
  }

  // Graphics mode as the program enters it.
  void EnterGraphicsMode() {
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    graph.InitGraph(driver, mode, "");
    graph.GraphResult();
    events.clear();
  }

  std::vector<DisplayEvent> events;
  MemoryConsoleIo io;
  RecordingScreen screen;
  Console console;
  GraphicsDevice graph;
  Platform platform{console, graph};
};

}  // namespace dampplot
