#include "session/sample_tables.h"

#include "numerics/real_fault.h"
#include "session/sample_fault.h"

namespace dampplot {

void BuildSampleTables(PlotSession& session) {
  // The formula's A, beside its a.
  const Real A = session.Amplitude;     // NOLINT(readability-identifier-naming)
  const Real minus_a = -session.Decay;  // zero stays zero
  const Real b = session.ExpShift;
  const Real c = session.Frequency;

  // The formula being computed, and at which abscissa, for a fault that stops it.
  SampleFormula formula = SampleFormula::kStep;
  Real x = session.IntervalStart;
  try {
    session.Step = (session.IntervalEnd - session.IntervalStart) / Real::FromInt(SampleCount - 1);
    for (int i = 1; i <= SampleCount; ++i) {
      session.XTable[i] = x;
      // Each expression is evaluated once per sample: the same operands give the same value.
      formula = SampleFormula::kCX;
      const Real cx = c * x;
      const Real s = Sin(cx);
      formula = SampleFormula::kExponent;
      const Real g = Exp((minus_a * x) + b);
      formula = SampleFormula::kF1;
      session.F1Table[i] = (g * A) * s;
      formula = SampleFormula::kF2;
      const Real k = Cos(cx);
      const Real t1 = ((g * A) * c) * k;
      const Real t2 = ((minus_a * A) * g) * s;
      session.F2Table[i] = t2 + t1;
      // Also after the last sample, where it can still overflow.
      formula = SampleFormula::kNextX;
      x = x + session.Step;
    }
  } catch (const RealFault& fault) {
    throw SampleFault(fault, formula, x);
  }
}

void BuildIntegralTable(PlotSession& session) {
  const Real two = Real::FromInt(2);
  session.F3Table[1] = Real();
  int i = 1;
  try {
    for (; i < SampleCount; ++i) {
      session.F3Table[i + 1] =
          (((session.F1Table[i + 1] + session.F1Table[i]) * session.Step) / two) +
          session.F3Table[i];
    }
  } catch (const RealFault& fault) {
    throw SampleFault(fault, SampleFormula::kF3, session.XTable[i + 1]);
  }
}

void FindValueRange(PlotSession& session) {
  // Starting from a real sample rather than 0 keeps 0 out of the range unless a table holds it.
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
