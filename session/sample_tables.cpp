/*
 * Computes f1 = A * exp(-a*x + b) * sin(c*x), its derivative and its running integral at evenly
 * stepped points, then their common range. The order matters: BuildIntegralTable reads the Step,
 * XTable and F1Table that BuildSampleTables fills, and FindValueRange reads all three value
 * tables. Steps that can overflow go through Explained, paired with a function that turns the
 * RunError into a message.
 */
#include "session/sample_tables.h"

#include <string>

#include "base/run_stop.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

std::string At(Real x) {
  return " at x = " + ShortRealText(x);
}

std::string GrewPastLargest(const char* what) {
  return std::string(what) + " grew past the number type's largest (about 1.7E+38)";
}

// The overflow of a value of the tables, named by what it stands for; other reasons stay.
auto GrewPast(const char* what, Real x) {
  return [what, x](const RunError& error) {
    // The empty string stands for having nothing to add to an error of another kind.
    if (error.Code() != kOverflowError) return std::string();
    return GrewPastLargest(what) + At(x);
  };
}

}  // namespace

void BuildSampleTables(PlotSession& session) {
  // The formula's A, beside its a.
  const Real A = session.Amplitude;     // NOLINT(readability-identifier-naming)
  const Real minus_a = -session.Decay;  // zero stays zero
  const Real b = session.ExpShift;
  const Real c = session.Frequency;

  session.Step = Explained(
      [&] {
        // 200 samples have 199 gaps between them: an interval from 0 to 199 gives a step of 1.
        return (session.IntervalEnd - session.IntervalStart) / Real::FromInt(SampleCount - 1);
      },
      [](const RunError&) { return GrewPastLargest("the interval's length"); });
  // x grows by repeated addition, so rounding adds up and the last sample may differ slightly from
  // IntervalEnd.
  Real x = session.IntervalStart;
  for (int i = 1; i <= SampleCount; ++i) {
    session.XTable[i] = x;
    // Each expression is evaluated once per sample: the same operands give the same value.
    const Real cx = Explained([&] { return c * x; }, GrewPast("c*x", x));
    const Real s = Sin(cx);
    const Real exponent = Explained([&] { return (minus_a * x) + b; }, GrewPast("-a*x+b", x));
    const Real g = Explained([&] { return Exp(exponent); },
                             [&](const RunError&) {
                               return "-a*x+b is " + ShortRealText(exponent) + At(x) +
                                      ", too far from 0 for exp (about 88.03 either way)";
                             });
    session.F1Table[i] = Explained([&] { return (g * A) * s; }, GrewPast("f1", x));
    const Real k = Cos(cx);
    session.F2Table[i] = Explained(
        [&] {
          // The product rule: t1 comes from the sine's derivative, t2 from the exponential's. The
          // parentheses fix the order of operations, and with it the rounding and where an
          // overflow strikes.
          const Real t1 = ((g * A) * c) * k;
          const Real t2 = ((minus_a * A) * g) * s;
          return t2 + t1;
        },
        GrewPast("f2", x));
    // Also after the last sample, where it can still overflow.
    x = Explained([&] { return x + session.Step; }, GrewPast("x", x));
  }
}

void BuildIntegralTable(PlotSession& session) {
  const Real two = Real::FromInt(2);
  session.F3Table[1] = Real();
  for (int i = 1; i < SampleCount; ++i) {
    session.F3Table[i + 1] = Explained(
        [&] {
          // Adds one trapezoid to the sum so far: with f1 going from 0 to 2 over a step of 1, (2 +
          // 0) * 1 / 2 adds 1. An overflow is reported at the trapezoid's right end.
          return (((session.F1Table[i + 1] + session.F1Table[i]) * session.Step) / two) +
                 session.F3Table[i];
        },
        GrewPast("f3, the running integral,", session.XTable[i + 1]));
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
