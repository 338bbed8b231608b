// The signals of a run on the terminal. The terminal is put back as it was found on every signal
// whose default action ends the process (SIGTERM, SIGHUP, SIGXFSZ, the faults, the real-time
// signals, ...): the handler restores it, leaves one line on standard error and lets the signal
// take its course. The interrupt key (SIGINT) sets the break flag and ends a wait for input; held
// in a window system's call that does not return (platform/console/outside_call.h), the run ends
// at once. A stop from outside (SIGTSTP) hands the terminal back as found while stopped; once
// continued, raw mode is set again. A closed standard output (SIGPIPE) only silences the console.
// Everything here that a handler calls is async-signal-safe.
#pragma once

#include <poll.h>
#include <termios.h>

#include <csignal>

namespace dampplot::terminal_signals {

// Takes the signals over; a signal ignored from the start (a background job, nohup) stays
// ignored. `message_fd`: standard error as the program found it, for a signal's last line.
void Install(int message_fd);
// Raw mode left, the signals given back as they were found, the flags cleared.
void Uninstall();

// Raw mode from the terminal as found (`original`): keys one by one without echo, Enter as CR,
// Ctrl+S and Ctrl+Q as keys. Kept across a stop and continue. On a terminal that is not the
// process's controlling terminal (setsid), the interrupt key raises no signal that could reach
// the process: it comes as its byte instead.
void EnterRawMode(const termios& original);
// The terminal back as found, for good; later calls do nothing.
void LeaveRawMode();
// The next time the terminal is put back as found (for good, or for a stop), the input not
// read yet is dropped first, while echo is still off.
void DropInputWhenRestored();

// Waits as poll() does, but only there can the wake-up signals arrive; true when one came (or had
// come before): the caller looks at the break and continue flags.
bool PollUntilWoken(pollfd* fds, nfds_t count, int timeout_ms);

// The interrupt key read as its byte, where it raised no signal: the break flag, as SIGINT sets.
void NoteInterruptKey();

// The break flag (the interrupt key) and the continue flag, each cleared as it is taken.
bool TakeInterrupt();
bool TakeContinued();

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
