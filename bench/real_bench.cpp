// ns per Real operation beside the same native double operation. Each benchmark runs over a
// ring of random operands, one result per item.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numerics/real.h"
#include "numerics/real_core.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

constexpr std::size_t kRing = 1024;

// Random values in [low, high) that both types hold exactly.
std::vector<double> Doubles(double low, double high, unsigned seed) {
  // The fixed seed makes a repeated call give the same values, so a Real benchmark and its double
  // partner work on the same operands.
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> dist(low, high);
  std::vector<double> values(kRing);
  for (auto& v : values) {
    const double x = dist(rng);
    int e = 0;
    std::frexp(x, &e);
    // frexp gives x as f * 2^e with f in [0.5, 1), so scaling by 2^(40 - e) puts 40 bits before
    // the point. For x = 6.5, e is 3: x is multiplied by 2^37, rounded, and divided by 2^37 again.
    v = std::ldexp(std::round(std::ldexp(x, 40 - e)), e - 40);  // 40 significant bits
  }
  return values;
}

std::vector<Real> Reals(const std::vector<double>& values) {
  std::vector<Real> reals;
  for (double v : values) reals.push_back(RealFromLongDouble(v));  // exact: 40 bits
  return reals;
}

// Both vectors must hold at least kRing values, as the indexing is unchecked. The caller builds
// them before the timed loop starts, so converting operands to Real stays out of the figure.
template <typename T, typename Op>
void RunBinary(benchmark::State& state, const std::vector<T>& a, const std::vector<T>& b, Op op) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < kRing; ++i) {
      T result = op(a[i], b[i]);
      benchmark::DoNotOptimize(result);
    }
  }
  // One iteration is a pass over the whole ring, so its time covers 1024 operations: 10240 ns
  // means 10 ns each. The item count lets the library give the rate per operation.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRing));
}

// The result type is deduced apart from T, since formatting turns a number into text and reading
// turns text into a number.
template <typename T, typename Op>
void RunUnary(benchmark::State& state, const std::vector<T>& a, Op op) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < kRing; ++i) {
      auto result = op(a[i]);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRing));
}

const std::vector<double>& Left() {
  static const auto values = Doubles(-1000, 1000, 1);
  return values;
}
// Starting at 0.001 keeps zero out of the divisors, so no division here can end in the division by
// zero error.
const std::vector<double>& Right() {
  static const auto values = Doubles(0.001, 1000, 2);
  return values;
}

void BM_RealAdd(benchmark::State& s) {
  RunBinary(s, Reals(Left()), Reals(Right()), [](Real a, Real b) { return a + b; });
}
void BM_DoubleAdd(benchmark::State& s) {
  RunBinary(s, Left(), Right(), [](double a, double b) { return a + b; });
}
void BM_RealMultiply(benchmark::State& s) {
  RunBinary(s, Reals(Left()), Reals(Right()), [](Real a, Real b) { return a * b; });
}
void BM_DoubleMultiply(benchmark::State& s) {
  RunBinary(s, Left(), Right(), [](double a, double b) { return a * b; });
}
void BM_RealDivide(benchmark::State& s) {
  RunBinary(s, Reals(Left()), Reals(Right()), [](Real a, Real b) { return a / b; });
}
void BM_DoubleDivide(benchmark::State& s) {
  RunBinary(s, Left(), Right(), [](double a, double b) { return a / b; });
}

void BM_RealExp(benchmark::State& s) {
  RunUnary(s, Reals(Doubles(-80, 80, 3)), [](Real a) { return Exp(a); });
}
void BM_DoubleExp(benchmark::State& s) {
  RunUnary(s, Doubles(-80, 80, 3), [](double a) { return std::exp(a); });
}
// The range goes past 2pi on both sides: about 37 in 100 operands (1 - 6.283 / 10) are larger than
// that in magnitude.
void BM_RealSin(benchmark::State& s) {
  RunUnary(s, Reals(Doubles(-10, 10, 4)), [](Real a) { return Sin(a); });
}
void BM_DoubleSin(benchmark::State& s) {
  RunUnary(s, Doubles(-10, 10, 4), [](double a) { return std::sin(a); });
}

void BM_RealFormat(benchmark::State& s) {
  RunUnary(s, Reals(Doubles(-1e6, 1e6, 5)), [](Real a) { return FormatReal(a); });
}
void BM_DoubleFormat(benchmark::State& s) {
  RunUnary(s, Doubles(-1e6, 1e6, 5), [](double a) {
    char text[32];
    std::snprintf(text, sizeof text, "%17.10E", a);
    return std::string(text);
  });
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  // Seed 6 gives both read benchmarks the same texts, of at most ten significant digits.
  for (double v : Doubles(-1e6, 1e6, 6)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    texts.emplace_back(text);
  }
  return texts;
}
void BM_RealRead(benchmark::State& s) {
  RunUnary(s, Texts(), [](const std::string& t) { return ReadRealText(t).value; });
}
void BM_DoubleRead(benchmark::State& s) {
  RunUnary(s, Texts(), [](const std::string& t) { return std::strtod(t.c_str(), nullptr); });
}

BENCHMARK(BM_RealAdd);
BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_RealMultiply);
BENCHMARK(BM_DoubleMultiply);
BENCHMARK(BM_RealDivide);
BENCHMARK(BM_DoubleDivide);
BENCHMARK(BM_RealExp);
BENCHMARK(BM_DoubleExp);
BENCHMARK(BM_RealSin);
BENCHMARK(BM_DoubleSin);
BENCHMARK(BM_RealFormat);
BENCHMARK(BM_DoubleFormat);
BENCHMARK(BM_RealRead);
BENCHMARK(BM_DoubleRead);

}  // namespace
}  // namespace dampplot

BENCHMARK_MAIN();
