/*
 * Each call begun takes a new serial; the alarm compares it with the serial it was armed on to
 * tell one stuck call from several quick ones.
 */
#include "platform/console/outside_call.h"

#include <unistd.h>

#include <csignal>

namespace dampplot {
namespace {

// How long a call may keep the interrupt key waiting.
constexpr unsigned kWatchdogSeconds = 1;

// Signal handlers touch these between any two statements, hence volatile sig_atomic_t.
volatile std::sig_atomic_t g_depth = 0;
volatile std::sig_atomic_t g_serial = 0;  // counts the calls begun
volatile std::sig_atomic_t g_interrupt_pending = 0;
volatile std::sig_atomic_t g_armed = 0;
volatile std::sig_atomic_t g_watched_serial = 0;

void Arm() {
  g_watched_serial = g_serial;
  g_armed = 1;
  alarm(kWatchdogSeconds);
}

}  // namespace

OutsideCall::OutsideCall() {
  g_depth = g_depth + 1;
  g_serial = g_serial + 1;
  // A key noted at depth 0 armed nothing, so this call must.
  if (g_interrupt_pending != 0 && g_armed == 0) Arm();
}

OutsideCall::~OutsideCall() {
  g_depth = g_depth - 1;
}

namespace outside_call {

void NoteInterrupt() {
  g_interrupt_pending = 1;
  if (g_depth > 0 && g_armed == 0) Arm();
}

void InterruptTaken() {
  g_interrupt_pending = 0;
  if (g_armed != 0) {
    g_armed = 0;
    alarm(0);
  }
}

Watchdog OnAlarm() {
  if (g_armed == 0) return Watchdog::kNotArmed;
  g_armed = 0;
  // Armed at serial 7, now at 8: a newer call gets its own full second.
  if (g_depth > 0 && g_serial == g_watched_serial) return Watchdog::kStillBlocked;
  if (g_interrupt_pending != 0 && g_depth > 0) Arm();
  return Watchdog::kMovedOn;
}

}  // namespace outside_call
}  // namespace dampplot
