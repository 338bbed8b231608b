// The computation phase of the typical run: the sample tables, the running integral and the
// common value range, as the program runs them once after the dialogue.
#include <benchmark/benchmark.h>

#include "numerics/real_text.h"
#include "session/plot_session.h"
#include "session/sample_tables.h"

namespace dampplot {
namespace {

Real Typed(const char* text) {
  return ReadRealText(text).value;
}

void BM_ComputationPhase(benchmark::State& state) {
  PlotSession session;
  session.IntervalStart = Typed("0");
  session.IntervalEnd = Typed("10");
  session.Amplitude = Typed("2");
  session.Decay = Typed("0.5");
  session.ExpShift = Typed("0");
  session.Frequency = Typed("3");
  for (auto _ : state) {
    BuildSampleTables(session);
    BuildIntegralTable(session);
    FindValueRange(session);
    benchmark::DoNotOptimize(session);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputationPhase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dampplot

BENCHMARK_MAIN();
