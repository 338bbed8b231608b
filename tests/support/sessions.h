// Sessions as the tests and benchmarks need them: the six parameters, and the numbers a run
// computes from them.
#pragma once

#include <cstdint>

#include "numerics/real.h"
#include "session/plot_session.h"
#include "session/sample_tables.h"

namespace dampplot {

inline Real R(std::int64_t value) {
  return Real::FromInt(value);
}
// numerator / denominator, rounded once.
inline Real Ratio(std::int64_t numerator, std::int64_t denominator) {
  return R(numerator) / R(denominator);
}

// The same session after the computation.
inline PlotSession Computed(PlotSession session) {
  BuildSampleTables(session);
  BuildIntegralTable(session);
  FindValueRange(session);
  return session;
}

inline PlotSession Computed(Real start, Real end, Real A, Real a, Real b, Real c) {
  return Computed(RunValues(start, end, A, a, b, c));
}

// The typical run: the interval 0 to 10, A 2, a 0.5, b 0, c 3.
inline PlotSession TypicalSession() {
  return Computed(R(0), R(10), R(2), Ratio(1, 2), R(0), R(3));
}

}  // namespace dampplot
