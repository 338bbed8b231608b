#include "driver/run_steps.h"

#include <array>
#include <string>

#include "display/screens.h"
#include "driver/parameter_dialogue.h"
#include "driver/program_flow.h"
#include "driver/window_title.h"
#include "session/sample_tables.h"

namespace dampplot {
namespace {

using Listener = const RunListener&;

constexpr auto kSteps = std::to_array<PhaseStep>({
    {RunPart::kDialogue, Phase::kReadParameters,
     [](PlotSession& s, Platform& p, Listener l) { ReadParameters(s, p, l.prompt_shown); }},
    {RunPart::kComputation, Phase::kBuildSampleTables,
     [](PlotSession& s, Platform&, Listener) { BuildSampleTables(s); }},
    {RunPart::kComputation, Phase::kBuildIntegralTable,
     [](PlotSession& s, Platform&, Listener) { BuildIntegralTable(s); }},
    {RunPart::kComputation, Phase::kFindValueRange,
     [](PlotSession& s, Platform&, Listener) { FindValueRange(s); }},
    {RunPart::kSplash, Phase::kEnterGraphics,
     [](PlotSession& s, Platform& p, Listener) {
       p.graph.SetWindowTitle(std::string(kSplashWindowTitle));
       EnterGraphics(s, p);
     }},
    {RunPart::kSplash, Phase::kShowSplash,
     [](PlotSession& s, Platform& p, Listener) { ShowSplash(s, p); }},
    {RunPart::kPlot, Phase::kEnterGraphics,
     [](PlotSession& s, Platform& p, Listener) {
       p.graph.SetWindowTitle(PlotWindowTitle(s));
       EnterGraphics(s, p);
     }},
    {RunPart::kPlot, Phase::kDrawPlotScreen,
     [](PlotSession& s, Platform& p, Listener) { DrawPlotScreen(s, p); }},
    {RunPart::kPlot, Phase::kDrawCurves,
     [](PlotSession& s, Platform& p, Listener) { DrawCurves(s, p); }},
    {RunPart::kLastKey, Phase::kReadKey,
     [](PlotSession&, Platform& p, Listener) {
       p.console.ReadKey();  // the code is not used
       p.graph.CloseGraph();
     }},
});

// Each part is one stretch of the steps, so that it can be run on its own.
constexpr bool PartsInOrder() {
  for (std::size_t i = 1; i < kSteps.size(); ++i) {
    if (kSteps[i].part < kSteps[i - 1].part) return false;
  }
  return true;
}
static_assert(PartsInOrder());

}  // namespace

std::span<const PhaseStep> RunSteps() {
  return kSteps;
}

std::span<const PhaseStep> RunSteps(RunPart part) {
  std::size_t first = 0;
  while (first < kSteps.size() && kSteps[first].part != part) ++first;
  std::size_t end = first;
  while (end < kSteps.size() && kSteps[end].part == part) ++end;
  return std::span(kSteps).subspan(first, end - first);
}

void RunStep(const PhaseStep& step, PhaseRunner& runner, PlotSession& session, Platform& platform,
             const RunListener& listener) {
  if (listener.phase_begins) listener.phase_begins(step.phase, session);
  runner.InPhase(step.phase, [&] { step.operation(session, platform, listener); });
}

}  // namespace dampplot
