#include "devices/terminal/outside_call_watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace dampplot {
namespace {

using Alarm = OutsideCallWatchdog::Alarm;

enum class Event {
  kCallBegan,
  kCallEnded,
  kInterrupt,       // the interrupt key's signal
  kInterruptTaken,  // the console acted upon it
  kAlarm,           // SIGALRM arrives (the count-down is over): the watchdog's answer
  kAlarmScheduled,  // whether alarm() is counting down (the look cancels it)
};

struct Step {
  Event event;
  Alarm answer = Alarm::kNotArmed;  // for kAlarm
  bool scheduled = false;           // for kAlarmScheduled
};

struct WatchdogCase {
  const char* what;
  std::vector<Step> steps;
};

const WatchdogCase kCases[] = {
    {"an alarm with nothing armed is not the watchdog's", {{Event::kAlarm, Alarm::kNotArmed}}},
    {"the key alone, with no call running, arms nothing",
     {{Event::kInterrupt}, {Event::kAlarmScheduled, {}, false}, {Event::kAlarm, Alarm::kNotArmed}}},
    {"the key during a call that still runs at the alarm: the run ends",
     {{Event::kCallBegan},
      {Event::kInterrupt},
      {Event::kAlarmScheduled, {}, true},
      {Event::kAlarm, Alarm::kStillBlocked}}},
    {"a call that begins with the key pending is watched",
     {{Event::kInterrupt},
      {Event::kCallBegan},
      {Event::kAlarmScheduled, {}, true},
      {Event::kAlarm, Alarm::kStillBlocked}}},
    {"the call returned and none runs: moved on, not armed again",
     {{Event::kCallBegan},
      {Event::kInterrupt},
      {Event::kCallEnded},
      {Event::kAlarm, Alarm::kMovedOn},
      {Event::kAlarmScheduled, {}, false},
      {Event::kAlarm, Alarm::kNotArmed}}},
    {"the call returned and another runs: armed again for that one",
     {{Event::kCallBegan},
      {Event::kInterrupt},
      {Event::kCallEnded},
      {Event::kCallBegan},
      {Event::kAlarm, Alarm::kMovedOn},
      {Event::kAlarmScheduled, {}, true},
      {Event::kAlarm, Alarm::kStillBlocked}}},
    {"an inner call's return leaves the outer one watched",
     {{Event::kCallBegan},
      {Event::kCallBegan},
      {Event::kInterrupt},
      {Event::kCallEnded},
      {Event::kAlarm, Alarm::kStillBlocked}}},
    {"the console acted upon the key: the alarm is cancelled",
     {{Event::kCallBegan},
      {Event::kInterrupt},
      {Event::kInterruptTaken},
      {Event::kAlarmScheduled, {}, false},
      {Event::kAlarm, Alarm::kNotArmed}}},
    {"after the key was taken, a new call is not watched",
     {{Event::kInterrupt},
      {Event::kInterruptTaken},
      {Event::kCallBegan},
      {Event::kAlarmScheduled, {}, false},
      {Event::kAlarm, Alarm::kNotArmed}}},
};

// The alarms are never let to fire: one that is due is cancelled as it is made to arrive, each
// look at the count-down cancels it, and so does the end of each case.
TEST(OutsideCallWatchdog, AnswersEachAlarmAsTheCallsAndTheKeyStand) {
  for (const WatchdogCase& watchdog_case : kCases) {
    SCOPED_TRACE(watchdog_case.what);
    OutsideCallWatchdog watchdog;
    for (std::size_t at = 0; at < watchdog_case.steps.size(); ++at) {
      const Step& step = watchdog_case.steps[at];
      SCOPED_TRACE("step " + std::to_string(at));
      switch (step.event) {
        case Event::kCallBegan:
          watchdog.CallBegan();
          break;
        case Event::kCallEnded:
          watchdog.CallEnded();
          break;
        case Event::kInterrupt:
          watchdog.NoteInterrupt();
          break;
        case Event::kInterruptTaken:
          watchdog.InterruptTaken();
          break;
        case Event::kAlarm:
          alarm(0);
          EXPECT_EQ(watchdog.OnAlarm(), step.answer);
          break;
        case Event::kAlarmScheduled:
          EXPECT_EQ(alarm(0) != 0, step.scheduled);
          break;
      }
    }
    alarm(0);
  }
}

// Marked calls reach the watch set as the process's one, and only while it is set.
TEST(OutsideCallWatchdog, WatchesTheMarkedCallsWhileItIsTheProcesssWatch) {
  OutsideCallWatchdog watchdog;
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "not watched");
    outside_call::Watch() = watched ? &watchdog : nullptr;
    {
      const OutsideCall call;
      watchdog.NoteInterrupt();
      EXPECT_EQ(watchdog.OnAlarm(), watched ? Alarm::kStillBlocked : Alarm::kNotArmed);
    }
    watchdog.InterruptTaken();
    alarm(0);
  }
  outside_call::Watch() = nullptr;
}

}  // namespace
}  // namespace dampplot
