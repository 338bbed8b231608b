// The terminal's own side of an in-memory terminal (MemoryConsoleIo): keys put back come first
// in its input, and graphics mode is marked as the terminal's signal handlers would find it.
#pragma once

#include <string>
#include <string_view>

#include "devices/terminal/graphics_terminal.h"
#include "platform/console/memory_console_io.h"

namespace dampplot {

class MemoryGraphicsTerminal final : public GraphicsTerminal {
 public:
  explicit MemoryGraphicsTerminal(MemoryConsoleIo& io) : io_(io) {}
  ConsoleIo& Io() override { return io_; }
  void PutBack(std::string_view bytes) override { io_.PutBack(bytes); }
  void AnswerStillDue() override {}
  void MarkGraphicsShown(TerminalGraphicsProtocol /*protocol*/) override { shown_ = true; }
  void MarkGraphicsLeft() override { shown_ = false; }
  bool GraphicsShown() const override { return shown_; }
  void SetGraphicsLeave(std::string_view leave) override { leave_ = leave; }
  // The sequence set for the handlers to leave graphics mode with, if not the protocol's own.
  const std::string& GraphicsLeave() const { return leave_; }
  // What a stop's handler leaves behind once the run is continued: the terminal was handed back
  // as found.
  void HandedBackByAStop() { shown_ = false; }

 private:
  MemoryConsoleIo& io_;
  bool shown_ = false;
  std::string leave_;
};

}  // namespace dampplot
