// The transcendental step of Exp, Sin and Cos in integer fixed point: the value of 2^y, sin r or
// cos r for an exact argument, well beyond the 40 bits of a Real but not rounded yet.
#pragma once

#include <cstdint>

#include "numerics/real.h"
#include "numerics/real_core.h"

namespace dampplot {

// magnitude * 2^scale, with at least 64 significant bits (or exactly 0, for sin 0).
struct KernelValue {
  RealWide magnitude;
  int scale;
};
// Every kernel value lies within 2^-kKernelErrorBits of a unit in the last place of the Real
// nearest it from the true value (the reasoning is beside each kernel).
inline constexpr int kKernelErrorBits = 21;

// Angles as fixed point with this many fraction bits; every angle below 8 fits in 128 bits.
inline constexpr int kAngleFractionBits = 120;

// 2^y for a Real y with 0 <= y < 128.
KernelValue Exp2Kernel(Real y);

// sin r, or cos r when cosine is set, for r in fixed point with 0 <= r <= pi/2 - 2^-40 (a Real
// angle less its quadrants always is).
KernelValue QuadrantKernel(RealWide r, bool cosine);

}  // namespace dampplot
