#include "tools/removed_on_signal.h"

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace dampplot {
namespace {

// Every signal whose default action ends the process; the real-time ones are added by number.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGXFSZ, SIGXCPU, SIGPIPE, SIGALRM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGTRAP,
    SIGSTKFLT, SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,
};

// What the handler needs, ready before the file exists: no allocation, no lookup.
int g_directory = -1;
char g_name[NAME_MAX + 1];
volatile std::sig_atomic_t g_armed = 0;
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

bool IsFault(int number) {
  return number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL;
}

template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (const int number : kEndingSignals) visit(number);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) visit(number);
}

// Async-signal-safe: the file removed, then the signal's own action (usually the end).
extern "C" void RemoveThenEnd(int number, siginfo_t* info, void*) {
  if (g_armed != 0) {
    g_armed = 0;
    unlinkat(g_directory, g_name, 0);
  }
  sigaction(number, &g_previous[number], nullptr);
  // A fault raised by the processor recurs on return; any other signal is raised again and
  // arrives when this handler returns.
  if (!(IsFault(number) && info != nullptr && info->si_code > 0)) raise(number);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&set](int number) {
    if (!IsFault(number)) sigaddset(&set, number);
  });
  return set;
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(int directory, const char* name) {
  g_directory = directory;
  std::strncpy(g_name, name, sizeof g_name - 1);
  g_name[sizeof g_name - 1] = '\0';
  struct sigaction action {};
  action.sa_sigaction = RemoveThenEnd;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ForEachEndingSignal([&action](int number) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    // A signal ignored (nohup, a shell's trap '') ends nothing and stays ignored.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    sigaction(number, &action, &g_previous[number]);
    g_installed[number] = true;
  });
  g_armed = 1;
}

RemovedOnSignal::~RemovedOnSignal() {
  g_armed = 0;
  for (int number = 1; number < NSIG; ++number) {
    if (!g_installed[number]) continue;
    sigaction(number, &g_previous[number], nullptr);
    g_installed[number] = false;
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t held = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace dampplot
