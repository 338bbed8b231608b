// Runs the phases of a run and turns the way they end into an exit status: the status of a stop,
// or the code of a run-time error reported at the phase it happened in. The program and
// dampplot-png both end their phases here, so both report alike.
#pragma once

#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "driver/phase.h"
#include "driver/run_error_reasons.h"
#include "numerics/real_fault.h"
#include "platform/console/console.h"

namespace dampplot {

// Where a run-time error outside any phase operation is reported.
inline constexpr std::string_view kOutsidePhasesLocation = "dampplot";

class PhaseRunner {
 public:
  explicit PhaseRunner(Console& console) : console_(console) {}

  // Runs `steps` and returns 0 when they return. A run-time error, a Real fault or the console's
  // pending I/O error, writes "Runtime error NNN at <phase>." on the console, its reason on
  // standard error ("dampplot: ..."), and gives NNN; a stop gives its status.
  template <typename Steps>
  int Run(Steps&& steps) {
    try {
      steps();
      completed_ = true;
      return 0;
    } catch (const RealFault& fault) {
      return Report(RunErrorCode(fault), RealFaultReason(fault));
    } catch (const RunError& error) {
      return Report(error.Code(), IoErrorReason(error));
    } catch (const Halt& halt) {
      return halt.Status();
    }
  }

  // True once Run's steps have returned: the run ended normally, not by an error or a stop.
  bool Completed() const { return completed_; }

  // One phase operation, inside Run: a run-time error in it is reported at the phase's name.
  template <typename Operation>
  void InPhase(Phase phase, Operation&& operation) {
    phase_ = PhaseName(phase);
    operation();
    phase_ = kOutsidePhasesLocation;
  }

 private:
  int Report(int code, const std::string& reason) {
    console_.text.WriteRunError(code, phase_);
    if (!reason.empty()) console_.text.WriteMessage("dampplot: " + reason);
    return code;
  }

  Console& console_;
  std::string_view phase_ = kOutsidePhasesLocation;
  bool completed_ = false;
};

}  // namespace dampplot
