// An open window as the console sees it: what a look at its events found, and what the console's
// waits watch. The window only answers; the console acts on what it is given. Keeps the console
// free of any windowing library.
#pragma once

#include <vector>

#include "platform/keys/key.h"
#include "platform/keys/pointer_report.h"

namespace dampplot {

// What one look at a window's events found.
struct WindowEvents {
  // Keys for the key queue, in arrival order.
  std::vector<Key> keys;
  // Ctrl+Break: the break flag, acted upon at the next key read or console write.
  bool break_requested = false;
  // The window was closed (or lost): the break stop, at once.
  bool closed = false;

  bool Empty() const { return keys.empty() && !break_requested && !closed; }
};

class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;
  // A descriptor that becomes readable when events arrive, or -1 when there is none (the waits
  // then end every few milliseconds for a look).
  virtual int EventFd() const = 0;
  // Every pending event, without waiting. Stops at a close: what follows it does not matter.
  virtual WindowEvents TakeEvents() = 0;
  // Shows everything drawn so far; called before the console starts to wait.
  virtual void Flush() = 0;
  // Whether keys can come from the window itself. The terminal's graphics screen has none of
  // its own (they are the terminal's), so once the terminal's input has ended no key can come.
  virtual bool GivesKeys() const { return true; }
  // What the terminal reported of its pointer, read among the keys: a window on the terminal
  // reads out what lies under it. Other windows have pointers of their own.
  virtual void PointerReported(const PointerReport& /*report*/) {}
};

}  // namespace dampplot
