// Sessions for the display tests: computed from parameters as a run computes them, or filled
// by hand where a test needs exact samples.
#pragma once

#include <cstdint>

#include "driver/plot_session.h"
#include "numerics/real.h"
#include "numerics/sample_tables.h"

namespace dampplot {

inline Real R(std::int64_t value) {
  return Real::FromInt(value);
}
// numerator / denominator, rounded once.
inline Real Ratio(std::int64_t numerator, std::int64_t denominator) {
  return R(numerator) / R(denominator);
}

// A session after the dialogue and the computation.
inline PlotSession Computed(Real start, Real end, Real A, Real a, Real b, Real c) {
  PlotSession session;
  session.IntervalStart = start;
  session.IntervalEnd = end;
  session.Amplitude = A;
  session.Decay = a;
  session.ExpShift = b;
  session.Frequency = c;
  BuildSampleTables(session);
  BuildIntegralTable(session);
  FindValueRange(session);
  return session;
}

// The typical run: the interval 0 to 10, A 2, a 0.5, b 0, c 3.
inline PlotSession TypicalSession() {
  return Computed(R(0), R(10), R(2), Ratio(1, 2), R(0), R(3));
}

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
