#include "tools/removed_on_signal.h"

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

#include "platform/signals/ending_signals.h"

namespace dampplot {
namespace {

// What the handler needs, ready before the file exists: no allocation, no lookup.
int g_directory = -1;
char g_name[NAME_MAX + 1];
volatile std::sig_atomic_t g_armed = 0;
EndingSignalHandlers g_handlers;

// Every signal that ends the tool: here the interrupt key and a closed output end it too.
template <typename Visit>
void ForEachSignalThatEnds(Visit visit) {
  visit(SIGINT);
  visit(SIGPIPE);
  ForEachEndingSignal(visit);
}

// Async-signal-safe: the file removed, then the signal's own action (usually the end).
extern "C" void RemoveThenEnd(int number, siginfo_t* info, void*) {
  if (g_armed != 0) {
    g_armed = 0;
    unlinkat(g_directory, g_name, 0);
  }
  g_handlers.PassOn(number, info);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachSignalThatEnds([&set](int number) {
    if (!IsFaultSignal(number)) sigaddset(&set, number);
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
  // Installed with the first file and left in place: unarmed, the handler only passes the
  // signal on, as if it were not there, and a later file costs no system call for them.
  ForEachSignalThatEnds([&action](int number) {
    if (!g_handlers.Installed(number)) g_handlers.InstallUnlessIgnoredBeforeArming(number, action);
  });
  g_armed = 1;
}

RemovedOnSignal::~RemovedOnSignal() {
  g_armed = 0;
}

SignalsHeld::SignalsHeld() {
  const sigset_t held = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace dampplot
