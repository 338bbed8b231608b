// All the process must know of the terminal to put it back on any way out, in one place: raw
// mode, the graphics mode shown, the child that writes what a stalled terminal did not take, the
// break and continue flags that wake a wait for input, and the interrupt key's watchdog. The
// signal handlers and the exit handler read and write it, so each part is one they may touch
// (sig_atomic_t, written before the handlers are installed, or async-signal-safe itself).
// TerminalIo owns it; the handlers reach it through the one pointer terminal_signals::Install
// sets, for as long as it is installed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <csignal>

#include "devices/terminal/outside_call_watchdog.h"
#include "devices/terminal/restore_child.h"
#include "devices/terminal/terminal_graphics_mode.h"
#include "platform/signals/ending_signals.h"

namespace dampplot {

struct TerminalProcessState {
  // The terminal as it was found and as the program set it.
  termios original{};
  termios raw{};
  // The terminal is in raw mode now; the program wants it raw (also while stopped).
  volatile std::sig_atomic_t is_raw = 0;
  volatile std::sig_atomic_t raw_wanted = 0;
  // The input not read yet is dropped the next time the terminal is put back as found.
  volatile std::sig_atomic_t drop_input = 0;

  ShownTerminalGraphics graphics;
  RestoreChild restore_child;

  // The break flag, the continue flag, and the flag that ends a wait for input when the
  // interrupt key is pressed or the process is continued.
  volatile std::sig_atomic_t interrupted = 0;
  volatile std::sig_atomic_t continued = 0;
  volatile std::sig_atomic_t wake_pending = 0;
  OutsideCallWatchdog watchdog;

  // The thread that waits for input: a wake-up signal taken by another thread is passed on to it.
  pid_t waiting_thread = 0;
  pid_t program_pid = 0;
  // A signal's last line has been written: a hangup often comes twice, and on several threads.
  std::atomic<bool> said_stopped{false};

  // The handlers of the signals taken over, with the actions they replaced.
  EndingSignalHandlers handlers;
};

}  // namespace dampplot
