#include "session/sample_tables.h"

namespace dampplot {

void BuildSampleTables(PlotSession& session) {
  // The formula's A, beside its a.
  const Real A = session.Amplitude;     // NOLINT(readability-identifier-naming)
  const Real minus_a = -session.Decay;  // zero stays zero
  const Real b = session.ExpShift;
  const Real c = session.Frequency;

  session.Step = (session.IntervalEnd - session.IntervalStart) / Real::FromInt(SampleCount - 1);
  Real x = session.IntervalStart;
  for (int i = 1; i <= SampleCount; ++i) {
    session.XTable[i] = x;
    // Each expression is evaluated once per sample: the same operands give the same value.
    const Real cx = c * x;
    const Real s = Sin(cx);
    const Real g = Exp((minus_a * x) + b);
    session.F1Table[i] = (g * A) * s;
    const Real k = Cos(cx);
    const Real t1 = ((g * A) * c) * k;
    const Real t2 = ((minus_a * A) * g) * s;
    session.F2Table[i] = t2 + t1;
    x = x + session.Step;  // also after the last sample, where it can still overflow
  }
}

void BuildIntegralTable(PlotSession& session) {
  const Real two = Real::FromInt(2);
  session.F3Table[1] = Real();
  for (int i = 1; i < SampleCount; ++i) {
    session.F3Table[i + 1] =
        (((session.F1Table[i + 1] + session.F1Table[i]) * session.Step) / two) + session.F3Table[i];
  }
}

void FindValueRange(PlotSession& session) {
  Real y_min = session.F1Table[1];
  Real y_max = session.F1Table[1];
  const auto widen = [&](Real v) {
    if (v < y_min) y_min = v;
    if (v > y_max) y_max = v;
  };
  for (int i = 2; i <= SampleCount; ++i) widen(session.F1Table[i]);
  for (int i = 1; i <= SampleCount; ++i) {
    widen(session.F2Table[i]);
    widen(session.F3Table[i]);
  }
  session.YMin = y_min;
  session.YMax = y_max;
}

}  // namespace dampplot
