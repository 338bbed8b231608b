/*
 * Gives an outside call one second once the interrupt key is pending, and tells the alarm's
 * handler whether that same call is still running.
 */
#include "devices/terminal/outside_call_watchdog.h"

#include <unistd.h>

namespace dampplot {
namespace {

// How long a call may keep the interrupt key waiting.
constexpr unsigned kWatchdogSeconds = 1;

}  // namespace

void OutsideCallWatchdog::Arm() {
  watched_serial_ = serial_;
  armed_ = 1;
  alarm(kWatchdogSeconds);
}

void OutsideCallWatchdog::CallBegan() {
  depth_ = depth_ + 1;
  serial_ = serial_ + 1;
  if (interrupt_pending_ != 0 && armed_ == 0) Arm();
}

void OutsideCallWatchdog::CallEnded() {
  depth_ = depth_ - 1;
}

void OutsideCallWatchdog::NoteInterrupt() {
  interrupt_pending_ = 1;
  if (depth_ > 0 && armed_ == 0) Arm();
}

void OutsideCallWatchdog::InterruptTaken() {
  interrupt_pending_ = 0;
  if (armed_ != 0) {
    armed_ = 0;
    alarm(0);
  }
}

OutsideCallWatchdog::Alarm OutsideCallWatchdog::OnAlarm() {
  if (armed_ == 0) return Alarm::kNotArmed;
  armed_ = 0;
  // Depth alone cannot tell a call from its successor: armed at serial 5, an alarm that finds
  // serial 6 running starts a new second if the key is still pending.
  if (depth_ > 0 && serial_ == watched_serial_) return Alarm::kStillBlocked;
  if (interrupt_pending_ != 0 && depth_ > 0) Arm();
  return Alarm::kMovedOn;
}

}  // namespace dampplot
