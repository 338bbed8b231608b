// Calls into a library that may block outside the program's own waits (the window system's,
// whose server may be stopped): the interrupt key must still end the run while one does not
// return. The console's terminal arms a watchdog when the key comes during such a call, or when
// one starts with the key pending; if that same call is still running when the watchdog fires,
// the run ends from the signal handler.
#pragma once

namespace dampplot {

// Marks one call; nests.
class OutsideCall {
 public:
  OutsideCall();
  ~OutsideCall();
  OutsideCall(const OutsideCall&) = delete;
  OutsideCall& operator=(const OutsideCall&) = delete;
};

// For the terminal's signal handlers; all async-signal-safe.
namespace outside_call {

// The interrupt key was pressed (and is not yet acted upon): arms the watchdog if a call is
// running.
void NoteInterrupt();
// The console acted upon the interrupt: no watchdog is needed any more.
void InterruptTaken();

enum class Watchdog {
  kNotArmed,      // the alarm was not the watchdog's
  kMovedOn,       // the call returned; armed again if another one runs
  kStillBlocked,  // the same call is still running: the run must end now
};
// Called when the watchdog's alarm (SIGALRM) arrives.
Watchdog OnAlarm();

}  // namespace outside_call
}  // namespace dampplot
