/*
 * Swaps signal actions in and out, keeping for each number the replaced action and a flag that it
 * is installed. Passing a signal on puts the kept action back and clears the flag, so a later
 * UninstallAll skips that number.
 */
#include "platform/signals/ending_signals.h"

namespace dampplot {

bool IsFaultSignal(int number) {
  return number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL;
}

namespace {

// A fault raised by the processor (not sent): it recurs by itself when the handler returns.
bool IsProcessorFault(int number, const siginfo_t* info) {
  // Codes the kernel sets for a fault are positive; kill gives 0 and raise a negative one on
  // Linux, so a sent SIGSEGV is not counted.
  return IsFaultSignal(number) && info != nullptr && info->si_code > 0;
}

bool Ignores(const struct sigaction& action) {
  // The two handler fields may share storage, so sa_handler is read only when SA_SIGINFO is clear.
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

bool IsIgnored(int number) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return Ignores(current);
}

}  // namespace

void EndingSignalHandlers::Install(int number, const struct sigaction& action) {
  sigaction(number, &action, &previous_[number]);
  installed_[number] = 1;
}

void EndingSignalHandlers::InstallUnlessIgnored(int number, const struct sigaction& action) {
  if (!IsIgnored(number)) Install(number, action);
}

void EndingSignalHandlers::InstallUnlessIgnoredBeforeArming(int number,
                                                            const struct sigaction& action) {
  sigaction(number, &action, &previous_[number]);
  if (Ignores(previous_[number])) {
    sigaction(number, &previous_[number], nullptr);
    return;
  }
  installed_[number] = 1;
}

void EndingSignalHandlers::PassOn(int number, const siginfo_t* info) {
  sigaction(number, &previous_[number], nullptr);
  installed_[number] = 0;
  // The old action is back by now; raised earlier, the signal could reach the same handler again.
  if (!IsProcessorFault(number, info)) raise(number);
}

void EndingSignalHandlers::UninstallAll() {
  for (int number = 1; number < NSIG; ++number) {
    if (!installed_[number]) continue;
    sigaction(number, &previous_[number], nullptr);
    installed_[number] = 0;
  }
}

}  // namespace dampplot
