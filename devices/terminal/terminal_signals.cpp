#include "devices/terminal/terminal_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "base/run_stop.h"
#include "devices/terminal/restore_child.h"
#include "devices/terminal/terminal_graphics_mode.h"
#include "platform/console/outside_call.h"
#include "platform/signals/ending_signals.h"

namespace dampplot::terminal_signals {
namespace {

// A failed wait (a descriptor gone bad) pauses this long before its caller looks again.
constexpr long kFailedPollPauseNs = 5'000'000;

// The process state of the terminal that has taken the signals over, while one has: the
// handlers' one way to it. The waits unblock the wake-up signals only while they sleep (ppoll),
// so one that arrives just before cannot be missed, and no descriptor is needed to wake them.
std::atomic<TerminalProcessState*> g_state{nullptr};
static_assert(std::atomic<TerminalProcessState*>::is_always_lock_free,
              "the handlers read the state's pointer");

// Async-signal-safe.
void RestoreTerminalNow(TerminalProcessState& state) {
  state.graphics.LeaveNow(state.restore_child);
  if (state.is_raw == 0) return;
  if (state.drop_input != 0) {
    state.drop_input = 0;
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &state.original);
  state.is_raw = 0;
}

// The program is done with raw mode: the terminal back as found, for good. Async-signal-safe.
void LeaveRawModeForGood(TerminalProcessState& state) {
  state.raw_wanted = 0;
  RestoreTerminalNow(state);
}

void RestoreTerminalAtExit() {
  TerminalProcessState* state = g_state.load();
  if (state == nullptr) return;
  LeaveRawModeForGood(*state);
  state->restore_child.Stop();
}

// False on another thread (one of a library's), after passing the signal on to the waiting
// thread: only there does it end the wait. Async-signal-safe.
bool OnWaitingThread(const TerminalProcessState& state, int signal_number) {
  if (gettid() == state.waiting_thread) return true;
  tgkill(state.program_pid, state.waiting_thread, signal_number);
  return false;
}

// The interrupt key, even while the program is held in a call outside its own waits: if that
// call does not return in time, the break stop is made here, as the console would make it.
// Async-signal-safe.
[[noreturn]] void BreakStopNow(TerminalProcessState& state) {
  LeaveRawModeForGood(state);
  tcflush(STDIN_FILENO, TCIFLUSH);
  constexpr char kBreakMark[] = "^C\n";
  WriteFromHandler(state.restore_child, STDOUT_FILENO,
                   std::string_view(kBreakMark, sizeof kBreakMark - 1), HandlerText::kMessage);
  state.restore_child.Stop();
  _exit(kBreakStatus);
}

extern "C" void OnInterrupt(int signal_number) {
  const int saved_errno = errno;
  TerminalProcessState* state = g_state.load();
  if (state != nullptr && OnWaitingThread(*state, signal_number)) {
    state->interrupted = 1;
    state->wake_pending = 1;
    state->watchdog.NoteInterrupt();
  }
  errno = saved_errno;
}

// Stopped from outside (SIGTSTP): the terminal is handed back as found, as the shell expects of
// a stopped job, then the process stops. SIGCONT takes raw mode up again.
extern "C" void OnTerminalStop(int signal_number) {
  const int saved_errno = errno;
  TerminalProcessState* state = g_state.load();
  if (state != nullptr) {
    RestoreTerminalNow(*state);
    // What the terminal was not given yet comes before the shell's word on the stop.
    state->restore_child.Stop();
  }
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);  // stops here until continued (not at all when no shell can continue it)
  sigaction(signal_number, &ours, nullptr);
  if (state != nullptr && state->raw_wanted != 0 && state->is_raw == 0) {
    state->is_raw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &state->raw);
  }
  errno = saved_errno;
}

// Continued (after SIGTSTP, SIGSTOP, or a stop for reading in the background): the shell has
// put the terminal in its own mode meanwhile, so raw mode is set again, and the line being
// edited is to be drawn again.
extern "C" void OnContinue(int signal_number) {
  const int saved_errno = errno;
  TerminalProcessState* state = g_state.load();
  if (state != nullptr && state->raw_wanted != 0 && OnWaitingThread(*state, signal_number)) {
    state->is_raw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &state->raw);
    state->continued = 1;
    state->wake_pending = 1;
  }
  errno = saved_errno;
}

// Appends `text` to `line` within `size`. Async-signal-safe.
void AppendText(char* line, std::size_t size, std::size_t& length, const char* text) {
  for (const char* c = text; *c != '\0' && length < size; ++c) line[length++] = *c;
}

void AppendNumber(char* line, std::size_t size, std::size_t& length, int number) {
  char digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof digits);
  while (count > 0 && length < size) line[length++] = digits[--count];
}

// The one line a signal that ends the run leaves on standard error: its name, and a real-time
// signal's number from SIGRTMIN. Async-signal-safe.
void SayStoppedBy(TerminalProcessState& state, int signal_number) {
  char line[64];
  const std::size_t size = sizeof line - 1;  // room for the line end
  std::size_t length = 0;
  AppendText(line, size, length, "\ndampplot: stopped by ");
  const char* name = nullptr;
  for (const NamedSignal& known : kEndingSignals) {
    if (known.number == signal_number) name = known.name;
  }
  if (name != nullptr) {
    AppendText(line, size, length, name);
  } else if (signal_number == SIGRTMAX) {
    AppendText(line, size, length, "SIGRTMAX");
  } else if (signal_number >= SIGRTMIN) {
    AppendText(line, size, length, "SIGRTMIN");
    if (signal_number > SIGRTMIN) {
      AppendText(line, size, length, "+");
      AppendNumber(line, size, length, signal_number - SIGRTMIN);
    }
  } else {
    AppendText(line, size, length, "signal ");
    AppendNumber(line, size, length, signal_number);
  }
  line[length++] = '\n';
  WriteFromHandler(state.restore_child, state.restore_child.outputs[1],
                   std::string_view(line, length), HandlerText::kMessage);
}

extern "C" void OnFatalSignal(int signal_number, siginfo_t* info, void*) {
  TerminalProcessState* state = g_state.load();
  if (state == nullptr) {  // taken over and given back meanwhile: the signal's own action
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  if (signal_number == SIGALRM) {
    // The interrupt key's watchdog (an alarm sent from outside meanwhile counts as its own).
    switch (state->watchdog.OnAlarm()) {
      case OutsideCallWatchdog::Alarm::kStillBlocked:
        BreakStopNow(*state);
      case OutsideCallWatchdog::Alarm::kMovedOn:
        return;
      case OutsideCallWatchdog::Alarm::kNotArmed:
        break;
    }
  }
  LeaveRawModeForGood(*state);
  // A hangup often comes twice (from the sender, then from the terminal as the shell goes), and
  // the window's libraries may run threads that take the second one at the same moment, or a
  // child forked for a helper program that has not yet replaced itself: one line, by the program.
  if (getpid() == state->program_pid && !state->said_stopped.exchange(true)) {
    SayStoppedBy(*state, signal_number);
  }
  // What the terminal was not given yet comes before anything the shell writes once the process
  // has ended.
  state->restore_child.Stop();
  state->handlers.PassOn(signal_number, info);
}

void InstallHandlers(EndingSignalHandlers& handlers) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);

  action.sa_handler = SIG_IGN;  // a closed output shows as EPIPE from write()
  handlers.Install(SIGPIPE, action);

  // A signal ignored from the start (a background job, nohup) stays ignored.
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  handlers.InstallUnlessIgnored(SIGINT, action);

  action.sa_handler = OnTerminalStop;
  handlers.InstallUnlessIgnored(SIGTSTP, action);
  action.sa_handler = OnContinue;
  handlers.Install(SIGCONT, action);

  action.sa_handler = nullptr;
  action.sa_sigaction = OnFatalSignal;
  // A library's blocking read cut by the watchdog's alarm goes on (a poll() is never restarted:
  // it fails with EINTR, and its caller tries again).
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  ForEachEndingSignal([&](int number) { handlers.InstallUnlessIgnored(number, action); });
}

}  // namespace

bool Installed() {
  return g_state.load() != nullptr;
}

void Install(TerminalProcessState& state, int message_fd) {
  // Standard error as the program found it: the window's start-up sets the descriptor aside for
  // a moment to keep libraries quiet, and a signal's last line must not be lost then.
  state.restore_child.outputs[1] = message_fd >= 0 ? message_fd : STDERR_FILENO;
  state.program_pid = getpid();
  state.waiting_thread = gettid();
  g_state = &state;
  outside_call::Watch() = &state.watchdog;
  InstallHandlers(state.handlers);
  static const bool kAtExitRegistered = std::atexit(RestoreTerminalAtExit) == 0;
  (void)kAtExitRegistered;
}

void Uninstall(TerminalProcessState& state) {
  LeaveRawModeForGood(state);
  state.handlers.UninstallAll();
  outside_call::Watch() = nullptr;
  // No alarm of a watchdog that is gone may end the process later.
  state.watchdog.InterruptTaken();
  g_state = nullptr;
  state.restore_child.Stop();
}

void EnterRawMode(TerminalProcessState& state, const termios& original) {
  state.original = original;
  termios raw = original;
  // Keys one by one and unechoed; ISIG stays, so the interrupt key raises SIGINT (below).
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // The interrupt key does not throw away what was written and not yet shown: that would cut a
  // picture's command in the middle. The typed-ahead keys the break drops itself.
  raw.c_lflag |= NOFLSH;
  // No flow control (Ctrl+S and Ctrl+Q are editing keys), Enter arrives as CR, all 8 bits.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK);
  // Not the controlling terminal: its interrupt key would signal another session's processes,
  // or none, and the key would be lost; read as its byte, it is the break all the same.
  if (tcgetsid(STDIN_FILENO) != getsid(0)) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  // Ctrl+Z is a key the line editor ignores, not a stop that would leave the terminal raw.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Output processing (OPOST) stays: a line end still returns the cursor.
  state.raw = raw;
  // Set first: a signal in between restores an unchanged terminal.
  state.is_raw = 1;
  state.raw_wanted = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void LeaveRawMode(TerminalProcessState& state) {
  LeaveRawModeForGood(state);
}

// Waits as poll() does, but only there can the wake-up signals arrive; true when one came (or had
// come before): the caller looks at the break and continue flags.
bool PollUntilWoken(TerminalProcessState& state, pollfd* fds, nfds_t count, int timeout_ms) {
  sigset_t wake_signals;
  sigemptyset(&wake_signals);
  sigaddset(&wake_signals, SIGINT);
  sigaddset(&wake_signals, SIGCONT);
  sigset_t waiting;
  pthread_sigmask(SIG_BLOCK, &wake_signals, &waiting);
  sigdelset(&waiting, SIGINT);
  sigdelset(&waiting, SIGCONT);
  if (state.wake_pending == 0) {
    timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1'000'000};
    if (ppoll(fds, count, timeout_ms < 0 ? nullptr : &timeout, &waiting) < 0 && errno != EINTR) {
      // Nothing to wait on (a descriptor gone bad): a short pause, so the caller cannot spin.
      const timespec pause{0, kFailedPollPauseNs};
      nanosleep(&pause, nullptr);
    }
  }
  const bool woken = state.wake_pending != 0;
  state.wake_pending = 0;
  pthread_sigmask(SIG_UNBLOCK, &wake_signals, nullptr);
  return woken;
}

void NoteInterruptKey(TerminalProcessState& state) {
  state.interrupted = 1;
}

bool TakeInterrupt(TerminalProcessState& state) {
  if (state.interrupted == 0) return false;
  state.interrupted = 0;
  state.watchdog.InterruptTaken();
  return true;
}

bool TakeContinued(TerminalProcessState& state) {
  if (state.continued == 0) return false;
  state.continued = 0;
  return true;
}

StopHeldBack::StopHeldBack() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, &before_);
}

StopHeldBack::~StopHeldBack() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace dampplot::terminal_signals
