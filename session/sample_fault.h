// A Real fault that stops the computation of the tables, with the formula it stopped in and the
// abscissa it was computed at: what the reason of the run-time error tells.
#pragma once

#include <cstdint>

#include "numerics/real_fault.h"

namespace dampplot {

// The formulas of the tables, as the fault names them.
enum class SampleFormula : std::uint8_t {
  kStep,      // (IntervalEnd - IntervalStart) / 199
  kCX,        // c*x, with its sine
  kExponent,  // -a*x+b, with its exp
  kF1,        // f1 from exp(-a*x+b) and sin(c*x)
  kF2,        // f2, the derivative, from them and cos(c*x)
  kNextX,     // x + Step, the next abscissa
  kF3,        // f3, the running integral, up to x
};

class SampleFault : public RealFault {
 public:
  SampleFault(const RealFault& fault, SampleFormula formula, Real x) noexcept
      : RealFault(fault), x_(x), formula_(formula) {}

  SampleFormula Formula() const noexcept { return formula_; }
  // The abscissa of the sample computed; for kStep, IntervalStart.
  Real X() const noexcept { return x_; }

 private:
  Real x_;
  SampleFormula formula_;
};

}  // namespace dampplot
