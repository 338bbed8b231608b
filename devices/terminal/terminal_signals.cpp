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
#include "devices/terminal/bounded_write.h"
#include "devices/terminal/terminal_graphics_mode.h"
#include "platform/console/outside_call.h"
#include "platform/signals/ending_signals.h"

namespace dampplot::terminal_signals {
namespace {

// A failed wait (a descriptor gone bad) pauses this long before its caller looks again.
constexpr long kFailedPollPauseNs = 5'000'000;

// What the signal handlers need: the terminal as it was found and as the program set it, the
// break flag, and a flag that ends a wait for input when the interrupt key is pressed or the
// process is continued. The wait unblocks those signals only while it sleeps (ppoll), so one
// that arrives just before it cannot be missed, and it needs no descriptor to be woken.
termios g_original_terminal;
termios g_raw_terminal;
// The terminal is in raw mode now; the program wants it raw (also while stopped).
volatile std::sig_atomic_t g_terminal_is_raw = 0;
volatile std::sig_atomic_t g_raw_wanted = 0;
volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_wake_pending = 0;
volatile std::sig_atomic_t g_drop_input = 0;
// The thread that waits for input: a wake-up signal taken by another thread is passed on to it.
pid_t g_waiting_thread = 0;
// Standard error as the program found it: the window's start-up sets the descriptor aside for a
// moment to keep libraries quiet, and a signal's last line must not be lost then.
int g_message_fd = -1;
pid_t g_program_pid = 0;

// The handlers of the signals taken over, with the actions they replaced.
EndingSignalHandlers g_handlers;

// Async-signal-safe.
void RestoreTerminalNow() {
  LeaveTerminalGraphicsNow();
  if (g_terminal_is_raw == 0) return;
  if (g_drop_input != 0) {
    g_drop_input = 0;
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &g_original_terminal);
  g_terminal_is_raw = 0;
}

// The program is done with raw mode: the terminal back as found, for good. Async-signal-safe.
void LeaveRawModeForGood() {
  g_raw_wanted = 0;
  RestoreTerminalNow();
}

void RestoreTerminalAtExit() {
  LeaveRawModeForGood();
}

// False on another thread (one of a library's), after passing the signal on to the waiting
// thread: only there does it end the wait. Async-signal-safe.
bool OnWaitingThread(int signal_number) {
  if (gettid() == g_waiting_thread) return true;
  tgkill(g_program_pid, g_waiting_thread, signal_number);
  return false;
}

// The interrupt key, even while the program is held in a call outside its own waits: if that
// call does not return in time, the break stop is made here, as the console would make it.
// Async-signal-safe.
[[noreturn]] void BreakStopNow() {
  LeaveRawModeForGood();
  tcflush(STDIN_FILENO, TCIFLUSH);
  constexpr char kBreakMark[] = "^C\n";
  WriteFromHandler(STDOUT_FILENO, std::string_view(kBreakMark, sizeof kBreakMark - 1));
  _exit(kBreakStatus);
}

extern "C" void OnInterrupt(int signal_number) {
  const int saved_errno = errno;
  if (OnWaitingThread(signal_number)) {
    g_interrupted = 1;
    g_wake_pending = 1;
    outside_call::NoteInterrupt();
  }
  errno = saved_errno;
}

// Stopped from outside (SIGTSTP): the terminal is handed back as found, as the shell expects of
// a stopped job, then the process stops. SIGCONT takes raw mode up again.
extern "C" void OnTerminalStop(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminalNow();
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
  if (g_raw_wanted != 0 && g_terminal_is_raw == 0) {
    g_terminal_is_raw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_terminal);
  }
  errno = saved_errno;
}

// Continued (after SIGTSTP, SIGSTOP, or a stop for reading in the background): the shell has
// put the terminal in its own mode meanwhile, so raw mode is set again, and the line being
// edited is to be drawn again.
extern "C" void OnContinue(int signal_number) {
  const int saved_errno = errno;
  if (g_raw_wanted != 0 && OnWaitingThread(signal_number)) {
    g_terminal_is_raw = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_terminal);
    g_continued = 1;
    g_wake_pending = 1;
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
void SayStoppedBy(int signal_number) {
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
  WriteFromHandler(g_message_fd >= 0 ? g_message_fd : STDERR_FILENO,
                   std::string_view(line, length));
}

extern "C" void OnFatalSignal(int signal_number, siginfo_t* info, void*) {
  if (signal_number == SIGALRM) {
    // The interrupt key's watchdog (an alarm sent from outside meanwhile counts as its own).
    switch (outside_call::OnAlarm()) {
      case outside_call::Watchdog::kStillBlocked:
        BreakStopNow();
      case outside_call::Watchdog::kMovedOn:
        return;
      case outside_call::Watchdog::kNotArmed:
        break;
    }
  }
  LeaveRawModeForGood();
  // A hangup often comes twice (from the sender, then from the terminal as the shell goes), and
  // the window's libraries may run threads that take the second one at the same moment, or a
  // child forked for a helper program that has not yet replaced itself: one line, by the program.
  static std::atomic<bool> said{false};
  if (getpid() == g_program_pid && !said.exchange(true)) SayStoppedBy(signal_number);
  g_handlers.PassOn(signal_number, info);
}

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);

  action.sa_handler = SIG_IGN;  // a closed output shows as EPIPE from write()
  g_handlers.Install(SIGPIPE, action);

  // A signal ignored from the start (a background job, nohup) stays ignored.
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  g_handlers.InstallUnlessIgnored(SIGINT, action);

  action.sa_handler = OnTerminalStop;
  g_handlers.InstallUnlessIgnored(SIGTSTP, action);
  action.sa_handler = OnContinue;
  g_handlers.Install(SIGCONT, action);

  action.sa_handler = nullptr;
  action.sa_sigaction = OnFatalSignal;
  // A library's blocking read cut by the watchdog's alarm goes on (a poll() is never restarted:
  // it fails with EINTR, and its caller tries again).
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  ForEachEndingSignal([&action](int number) { g_handlers.InstallUnlessIgnored(number, action); });
}

}  // namespace

void Install(int message_fd) {
  g_message_fd = message_fd;
  g_program_pid = getpid();
  g_waiting_thread = gettid();
  InstallHandlers();
  static const bool kAtExitRegistered = std::atexit(RestoreTerminalAtExit) == 0;
  (void)kAtExitRegistered;
}

void Uninstall() {
  LeaveRawModeForGood();
  g_handlers.UninstallAll();
  g_message_fd = -1;
  g_interrupted = 0;
  g_continued = 0;
  g_wake_pending = 0;
  g_drop_input = 0;
}

void EnterRawMode(const termios& original) {
  g_original_terminal = original;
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
  g_raw_terminal = raw;
  // Set first: a signal in between restores an unchanged terminal.
  g_terminal_is_raw = 1;
  g_raw_wanted = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void LeaveRawMode() {
  LeaveRawModeForGood();
}

void DropInputWhenRestored() {
  g_drop_input = 1;
}

// Waits as poll() does, but only there can the wake-up signals arrive; true when one came (or had
// come before): the caller looks at the break and continue flags.
bool PollUntilWoken(pollfd* fds, nfds_t count, int timeout_ms) {
  sigset_t wake_signals;
  sigemptyset(&wake_signals);
  sigaddset(&wake_signals, SIGINT);
  sigaddset(&wake_signals, SIGCONT);
  sigset_t waiting;
  pthread_sigmask(SIG_BLOCK, &wake_signals, &waiting);
  sigdelset(&waiting, SIGINT);
  sigdelset(&waiting, SIGCONT);
  if (g_wake_pending == 0) {
    timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1'000'000};
    if (ppoll(fds, count, timeout_ms < 0 ? nullptr : &timeout, &waiting) < 0 && errno != EINTR) {
      // Nothing to wait on (a descriptor gone bad): a short pause, so the caller cannot spin.
      const timespec pause{0, kFailedPollPauseNs};
      nanosleep(&pause, nullptr);
    }
  }
  const bool woken = g_wake_pending != 0;
  g_wake_pending = 0;
  pthread_sigmask(SIG_UNBLOCK, &wake_signals, nullptr);
  return woken;
}

void NoteInterruptKey() {
  g_interrupted = 1;
}

bool TakeInterrupt() {
  if (g_interrupted == 0) return false;
  g_interrupted = 0;
  outside_call::InterruptTaken();
  return true;
}

bool TakeContinued() {
  if (g_continued == 0) return false;
  g_continued = 0;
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
