// The signals of a run on the terminal. The terminal is put back as it was found on every signal
// whose default action ends the process (SIGTERM, SIGHUP, SIGXFSZ, the faults, the real-time
// signals, ...): the handler restores it, leaves one line on standard error and lets the signal
// take its course. The interrupt key (SIGINT) sets the break flag and ends a wait for input; held
// in a window system's call that does not return (outside_call_watchdog.h), the run ends at
// once. A stop from outside (SIGTSTP) hands the terminal back as found while stopped; once
// continued, raw mode is set again. A closed standard output (SIGPIPE) only silences the console.
// Everything here that a handler calls is async-signal-safe.
#pragma once

#include <poll.h>
#include <termios.h>

#include <csignal>

#include "devices/terminal/terminal_process_state.h"

namespace dampplot::terminal_signals {

// True while the signals are taken over for a terminal.
bool Installed();
// Takes the signals over for the terminal whose process state is `state`, which the handlers use
// until Uninstall; a signal ignored from the start (a background job, nohup) stays ignored.
// `message_fd`: standard error as the program found it, for a signal's last line.
void Install(TerminalProcessState& state, int message_fd);
// Raw mode left, the signals given back as they were found; the handlers no longer look at
// `state`, and the watchdog and the restore child are stopped.
void Uninstall(TerminalProcessState& state);

// Raw mode from the terminal as found (`original`): keys one by one without echo, Enter as CR,
// Ctrl+S and Ctrl+Q as keys. Kept across a stop and continue. On a terminal that is not the
// process's controlling terminal (setsid), the interrupt key raises no signal that could reach
// the process: it comes as its byte instead.
void EnterRawMode(TerminalProcessState& state, const termios& original);
// The terminal back as found, for good; later calls do nothing.
void LeaveRawMode(TerminalProcessState& state);

// Waits as poll() does, but only there can the wake-up signals arrive; true when one came (or had
// come before): the caller looks at the break and continue flags.
bool PollUntilWoken(TerminalProcessState& state, pollfd* fds, nfds_t count, int timeout_ms);

// The interrupt key read as its byte, where it raised no signal: the break flag, as SIGINT sets.
void NoteInterruptKey(TerminalProcessState& state);

// The break flag (the interrupt key) and the continue flag, each cleared as it is taken.
bool TakeInterrupt(TerminalProcessState& state);
bool TakeContinued(TerminalProcessState& state);

// Holds a stop (SIGTSTP) back on this thread while it lives, so that the stop's handing the
// terminal back never falls inside one write; the stop is taken as it ends.
class StopHeldBack {
 public:
  StopHeldBack();
  ~StopHeldBack();
  StopHeldBack(const StopHeldBack&) = delete;
  StopHeldBack& operator=(const StopHeldBack&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace dampplot::terminal_signals
