// The one temporary file dampplot-png may have at a time, removed if a signal ends the tool
// while it exists (SIGTERM, SIGINT, SIGHUP, SIGXFSZ at the file size limit, ...), so that no
// partial copy is left beside the output. Only SIGKILL, which nothing can catch, leaves it.
#pragma once

#include <csignal>

namespace dampplot {

// While it lives, the file `name` (at most NAME_MAX bytes) in `directory` (a descriptor that
// stays open meanwhile) is removed by any signal that ends the process, then the signal takes
// its course. Created just after the file, with the signals held between; one at a time.
class RemovedOnSignal {
 public:
  RemovedOnSignal(int directory, const char* name);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
};

// Holds the signals that end the process while the file is created, renamed or removed, so that
// none arrives between that and the handler's knowing of it.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace dampplot
