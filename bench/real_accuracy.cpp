// Worst error of Exp, Sin and Cos in units in the last place against a 113-bit reference, over
// a large sample. The reference follows the same steps in Real arithmetic up to the one
// transcendental function, which it evaluates in binary128: the figure is the error of that
// function and its single rounding. It also gives the worst error of the fixed-point kernels
// before that rounding, which must stay within their stated bound for the fast path to round as
// the long double evaluation does. Run once by hand:  real_accuracy [samples per function]
#include <quadmath.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "numerics/real.h"
#include "numerics/real_core.h"
#include "numerics/real_kernels.h"

namespace dampplot {
namespace {

__extension__ typedef __float128 Quad;

Quad ToQuad(Real r) {
  return static_cast<Quad>(r.ToDouble());
}

// The Real nearest q (halfway away from zero), from all 113 bits of q.
Real NearestReal(Quad q) {
  if (q == 0) return Real();
  int exponent = 0;
  const Quad fraction = frexpq(fabsq(q), &exponent);
  const auto significand = static_cast<RealWide>(ldexpq(fraction, 113));
  return RoundAndPack(q < 0, significand, exponent - 113);
}

struct Tally {
  const char* name;
  long samples = 0;
  double worst_ulps = 0;
  double worst_at = 0;
  long misrounded = 0;
  double farthest_misround_from_midpoint = 0;  // ulps

  void Add(double argument, Real result, Quad reference) {
    ++samples;
    if (reference == 0) {
      if (!result.IsZero()) {
        worst_ulps = 1e300;
        worst_at = argument;
      }
      return;
    }
    const Quad ulp = ldexpq(1, ilogbq(reference) - 39);
    const auto ulps = static_cast<double>(fabsq(ToQuad(result) - reference) / ulp);
    if (ulps > worst_ulps) {
      worst_ulps = ulps;
      worst_at = argument;
    }
    const Real nearest = NearestReal(reference);
    if (!(nearest == result)) {
      ++misrounded;
      // The midpoint between the two candidates.
      const Quad midpoint = (ToQuad(nearest) + ToQuad(result)) / 2;
      const auto distance = static_cast<double>(fabsq(reference - midpoint) / ulp);
      if (distance > farthest_misround_from_midpoint) farthest_misround_from_midpoint = distance;
    }
  }
  void Print() const {
    std::printf("%-28s %10ld samples  worst %.9f ulp (at %.17g)  misrounded %ld", name, samples,
                worst_ulps, worst_at, misrounded);
    if (misrounded > 0) {
      std::printf(", all within %.3g ulp of a midpoint", farthest_misround_from_midpoint);
    }
    std::printf("\n");
  }
};

// The worst error of a kernel value against the reference, in units of the last place.
struct KernelTally {
  double worst_ulps = 0;

  void Add(KernelValue value, Quad reference) {
    const Quad ulp = ldexpq(1, ilogbq(reference) - 39);
    const Quad kernel = ldexpq(static_cast<Quad>(value.magnitude), value.scale);
    const auto ulps = static_cast<double>(fabsq(kernel - reference) / ulp);
    if (ulps > worst_ulps) worst_ulps = ulps;
  }
  void Print(const char* name) const {
    std::printf("%-28s worst 2^%.2f ulp before rounding (bound 2^-%d)\n", name,
                std::log2(worst_ulps), kKernelErrorBits);
  }
};

// sin of the reduced angle by the quadrant reading, in binary128; the angle is exact, and so is
// the rest of its quadrant (fewer than 80 bits), given to the kernel too.
Quad QuadrantSine(Real angle, KernelTally& kernel) {
  const Quad half_pi = ToQuad(kRealHalfPi);
  const Quad magnitude = fabsq(ToQuad(angle));
  int k = 0;
  while (k < 4 && magnitude >= (k + 1) * half_pi) ++k;
  const Quad rest = magnitude - k * half_pi;
  Quad value = (k % 2 == 0) ? sinq(rest) : cosq(rest);
  if (rest > 0 && k < 4) {
    const auto fixed = static_cast<RealWide>(ldexpq(rest, kAngleFractionBits));
    kernel.Add(QuadrantKernel(fixed, k % 2 == 1), value);
  }
  if (k % 4 >= 2) value = -value;
  return angle.IsNegative() ? -value : value;
}

Real Reduced(Real a) {
  const Real half_pi = kRealHalfPi;
  const Real two_pi = (half_pi + half_pi) + (half_pi + half_pi);
  if (Abs(a) < two_pi) return a;
  const Real turns = a / two_pi;
  return (turns - IntegerPart(turns)) * two_pi;
}

Real Exactly40(double x) {
  return RealFromLongDouble(x);
}  // x chosen with 40 bits or fewer

double Round40(double x) {
  if (x == 0) return 0;
  int e = 0;
  std::frexp(x, &e);
  return std::ldexp(std::nearbyint(std::ldexp(x, 40 - e)), e - 40);
}

}  // namespace
}  // namespace dampplot

int main(int argc, char** argv) {
  using namespace dampplot;
  const long n = argc > 1 ? std::atol(argv[1]) : 2'000'000;
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> unit(0, 1);

  Tally exp_power{"Exp: 2^y, a >= 0"};
  // For a < 0 the result is the Real division 1 / p: two roundings against the exact 1 / 2^y.
  Tally exp_result{"Exp: 1/p against 1/2^y, a < 0"};
  KernelTally exp_kernel;
  for (long i = 0; i < n; ++i) {
    // Uniform over the range, and log-uniform towards zero.
    const double a =
        (i % 2 == 0)
            ? Round40((unit(rng) * 2 - 1) * 88.0296)
            : Round40(std::ldexp(unit(rng) < 0.5 ? -1 : 1, -static_cast<int>(unit(rng) * 40)) *
                      (1 + unit(rng)));
    const Real x = Exactly40(a);
    const Real y = Abs(x) / kRealLn2;
    const Quad power = exp2q(ToQuad(y));
    exp_kernel.Add(Exp2Kernel(y), power);
    const Real result = Exp(x);
    if (a >= 0) {
      exp_power.Add(a, result, power);
    } else {
      exp_result.Add(a, result, 1 / power);
    }
  }

  Tally sine{"Sin: |a| < 2pi"};
  Tally sine_reduced{"Sin: |a| >= 2pi (reduced)"};
  Tally cosine{"Cos"};
  KernelTally sine_kernel;
  const Real half_pi = kRealHalfPi;
  for (long i = 0; i < n; ++i) {
    double a = 0;
    switch (i % 4) {
      case 0:
        a = Round40((unit(rng) * 2 - 1) * 6.283185307179586);
        break;
      case 1:
        a = Round40(std::ldexp(1 + unit(rng), -static_cast<int>(unit(rng) * 21)));
        break;
      case 2: {  // near a multiple of the Real pi/2, where the result is small
        const double k = std::floor(unit(rng) * 4) + 1;
        a = Round40(k * half_pi.ToDouble() +
                    std::ldexp(unit(rng) * 2 - 1, -static_cast<int>(unit(rng) * 36)));
        break;
      }
      default:
        a = Round40(std::ldexp(unit(rng) * 2 - 1, static_cast<int>(unit(rng) * 40)));
        break;
    }
    const Real x = Exactly40(a);
    if (x.ExponentField() >= 129 - 21) {  // below, Sin is a itself
      (std::fabs(a) < 6.28318530717 ? sine : sine_reduced)
          .Add(a, Sin(x), QuadrantSine(Reduced(x), sine_kernel));
    }
    const Real b = -(x + -half_pi);
    if (b.ExponentField() >= 129 - 21) cosine.Add(a, Cos(x), QuadrantSine(Reduced(b), sine_kernel));
  }

  exp_power.Print();
  exp_result.Print();
  sine.Print();
  sine_reduced.Print();
  cosine.Print();
  exp_kernel.Print("Kernel 2^y");
  sine_kernel.Print("Kernel sin, cos");
  return 0;
}
