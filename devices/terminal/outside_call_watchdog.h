// The interrupt key's watchdog over the calls marked as outside the program's own waits
// (platform/console/outside_call.h): armed when the key comes during such a call, or when one
// starts with the key pending; if that same call is still running when the watchdog's alarm
// (SIGALRM) fires, the run ends from the signal handler. All async-signal-safe.
#pragma once

#include <csignal>

#include "platform/console/outside_call.h"

namespace dampplot {

class OutsideCallWatchdog final : public OutsideCallWatch {
 public:
  // OutsideCallWatch
  void CallBegan() override;
  void CallEnded() override;

  // The interrupt key was pressed (and is not yet acted upon): arms the watchdog if a call is
  // running.
  void NoteInterrupt();
  // The console acted upon the interrupt: no watchdog is needed any more.
  void InterruptTaken();

  enum class Alarm {
    kNotArmed,      // the alarm was not the watchdog's
    kMovedOn,       // the call returned; armed again if another one runs
    kStillBlocked,  // the same call is still running: the run must end now
  };
  // Called when SIGALRM arrives.
  Alarm OnAlarm();

 private:
  void Arm();

  volatile std::sig_atomic_t depth_ = 0;
  volatile std::sig_atomic_t serial_ = 0;  // counts the calls begun
  volatile std::sig_atomic_t interrupt_pending_ = 0;
  volatile std::sig_atomic_t armed_ = 0;
  volatile std::sig_atomic_t watched_serial_ = 0;
};

}  // namespace dampplot
