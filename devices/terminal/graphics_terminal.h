// The terminal as its own graphics screen needs it: the console's bytes and clock, and what only
// a terminal has besides them. TerminalIo is the real one.
#pragma once

#include <string_view>

#include "devices/terminal/terminal_graphics_mode.h"
#include "platform/console/console_io.h"

namespace dampplot {

class GraphicsTerminal {
 public:
  virtual ~GraphicsTerminal() = default;

  // The console's bytes and clock, on this terminal.
  virtual ConsoleIo& Io() = 0;

  // Bytes read past that belong to the input after all (keys typed while the terminal was
  // being asked about itself): they come again, first, in their order.
  virtual void PutBack(std::string_view bytes) = 0;
  // The terminal was asked and its answer has not come within the wait: what it still sends
  // would be typed into the next program, so whatever is in the input when the terminal is
  // given back is dropped then, unechoed.
  virtual void AnswerStillDue() = 0;

  // Graphics mode is shown by `protocol` from just before its enter sequence goes out until its
  // leave sequence has (MarkGraphicsLeft), so that every way out of the run leaves it.
  virtual void MarkGraphicsShown(TerminalGraphicsProtocol protocol) = 0;
  virtual void MarkGraphicsLeft() = 0;
  // Where graphics mode is left by another sequence than the protocol's own (through a
  // multiplexer), that sequence, for the handlers too; empty for the protocol's own. Set before
  // graphics mode is marked shown.
  virtual void SetGraphicsLeave(std::string_view /*leave*/) {}
  // False again once a stop from outside has handed the terminal back as found: once
  // continued, the screen enters graphics mode anew.
  virtual bool GraphicsShown() const = 0;
};

}  // namespace dampplot
