// The signals whose default action ends the process, and handlers for them that hand each signal
// back to the action it had before. A program that must undo something on its way out (the
// terminal's modes, a temporary file) installs one set of these; what its handlers call here is
// async-signal-safe.
#pragma once

#include <csignal>

namespace dampplot {

struct NamedSignal {
  int number;
  const char* name;
};

// Every signal whose default action ends the process, besides SIGINT and SIGPIPE, which each
// program treats in its own way (the break key, a closed output); the real-time signals come
// besides these, by number.
inline constexpr NamedSignal kEndingSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"}, {SIGABRT, "SIGABRT"},
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGIO, "SIGIO"},
    {SIGPWR, "SIGPWR"},   {SIGSYS, "SIGSYS"},   {SIGTRAP, "SIGTRAP"}, {SIGSTKFLT, "SIGSTKFLT"},
};

// Calls visit(number) for each of kEndingSignals, then for each real-time signal.
template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (const NamedSignal& ending : kEndingSignals) visit(ending.number);
  for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) visit(real_time);
}

// A signal the processor raises for a fault (a bad address, arithmetic, instruction): never to be
// held, since one raised while held ends the process at once.
bool IsFaultSignal(int number);

// The handlers one program installs, each with the action it replaced. Lives at namespace scope,
// where its handlers reach it.
class EndingSignalHandlers {
 public:
  // Installs `action` for `number`, keeping the action it replaces.
  void Install(int number, const struct sigaction& action);
  // The same, unless the signal is ignored as the program found it (nohup, a shell's trap ''):
  // such a signal ends nothing, and stays ignored.
  void InstallUnlessIgnored(int number, const struct sigaction& action);
  // The same in one system call, for handlers that only pass the signal on until armed: an
  // ignoring action found is put back at once (a second call), before anything is armed.
  void InstallUnlessIgnoredBeforeArming(int number, const struct sigaction& action);
  bool Installed(int number) const { return installed_[number] != 0; }
  // From the handler of `number`: the action it replaced takes over, usually the end of the
  // process (a sanitizer's report for a fault). A processor's fault recurs on return; any other
  // signal is raised again and arrives when the handler returns. The handler is no longer
  // installed for `number` afterwards. Async-signal-safe.
  void PassOn(int number, const siginfo_t* info);
  // Every replaced action back in place.
  void UninstallAll();

 private:
  struct sigaction previous_[NSIG] = {};
  volatile std::sig_atomic_t installed_[NSIG] = {};  // written by PassOn too
};

}  // namespace dampplot
