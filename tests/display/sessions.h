// Sessions for the display tests: computed from parameters as a run computes them, or filled
// by hand where a test needs exact samples.
#pragma once

#include <cstdint>

#include "numerics/real.h"
#include "session/plot_session.h"
#include "session/sample_tables.h"
#include "tests/support/sessions.h"

namespace dampplot {

// Only what the plot screen reads: the interval and the value range.
inline PlotSession FramedSession(Real start, Real end, Real y_min, Real y_max) {
  PlotSession session;
  session.IntervalStart = start;
  session.IntervalEnd = end;
  session.YMin = y_min;
  session.YMax = y_max;
  return session;
}

}  // namespace dampplot
