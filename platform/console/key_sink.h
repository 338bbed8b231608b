// How a window hands its input to the console, and what the console asks of a window while it
// waits. Keeps the console free of any windowing library.
#pragma once

#include "platform/keys/key.h"

namespace dampplot {

// Receives the window's keys.
class KeySink {
 public:
  virtual ~KeySink() = default;
  // One key for the key queue.
  virtual void PushKey(const Key& key) = 0;
  // Ctrl+Break: sets the break flag, acted upon at the next key read or console write.
  virtual void RequestBreak() = 0;
  // The window was closed: the break stop, at once. Throws Halt(255).
  [[noreturn]] virtual void BreakNow() = 0;
};

// An open window, as the console's waits see it.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A descriptor that becomes readable when window events arrive, or -1 when there is none
  // (the waits then look at the window every few milliseconds).
  virtual int EventFd() const = 0;
  // Reads every pending window event into `sink`, without waiting; returns how many it handed
  // over (keys pushed and breaks requested), so a wait knows whether the window gave anything.
  virtual int PumpEvents(KeySink& sink) = 0;
  // Shows everything drawn so far; called before the console starts to wait.
  virtual void Flush() = 0;
};

}  // namespace dampplot
