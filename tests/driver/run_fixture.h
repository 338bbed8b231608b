// A whole run on an in-memory console and a window-less device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/program_flow.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// Opens as many times as it is allowed to, then reports no display.
class LimitedScreen final : public Screen {
 public:
  explicit LimitedScreen(int opens) : opens_left_(opens) {}
  bool Open(const std::string& title) override {
    titles.push_back(title);
    return opens_left_-- > 0;
  }
  std::string OpenFailure() const override { return failure; }
  void Close() override {}
  bool Drawn(const Framebuffer&, const DirtyRect&, long) override { return true; }
  ConsoleWindow* Window() override { return nullptr; }
  void SetPointerReadout(const PointerReadout* readout) override {
    readouts.push_back(readout != nullptr ? readout->TextAt(142, 200) : "none");
  }

  std::vector<std::string> titles;  // of every Open, in order
  // Each readout set, as it reads at (142, 200), or "none" when it was ended.
  std::vector<std::string> readouts;
  std::string failure = "no display: none left";

 private:
  int opens_left_;
};

struct ScriptedRun {
  explicit ScriptedRun(std::string input, int window_opens = 2,
                       MemoryConsoleIo::InputKind kind = MemoryConsoleIo::InputKind::kPiped)
      : io(std::move(input), kind), screen(window_opens), console(io), graph(screen, console) {}

  int Start(const RunListener& listener = {}) { return RunProgram(platform, listener).status; }
  const std::string& Output() const { return io.Output(); }

  MemoryConsoleIo io;
  LimitedScreen screen;
  Console console;
  GraphicsDevice graph;
  Platform platform{console, graph};
};

}  // namespace dampplot
