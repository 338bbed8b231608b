/*
 * Holds the run as a table of steps that callers walk whole or by part, handing each step to
 * RunStep. The steps share their results through the PlotSession, so a later one relies on what
 * earlier ones stored. The computation stands before the first EnterGraphics, so a fault in it
 * ends the run before graphics mode is asked for.
 */
#include "driver/run_steps.h"

#include <array>

#include "display/screens.h"
#include "driver/parameter_dialogue.h"
#include "driver/program_flow.h"
#include "session/sample_tables.h"

namespace dampplot {
namespace {

// The phase operations as the steps call them, each by a name of its own: web/never_waits.txt
// names those of the computation, which never wait.
void ReadParametersStep(PlotSession& session, Platform& platform, const RunListener& listener) {
  ReadParameters(session, platform, listener.prompt_shown);
}
// The unnamed parameters are there to match the one function pointer type in PhaseStep.
void BuildSampleTablesStep(PlotSession& session, Platform&, const RunListener&) {
  BuildSampleTables(session);
}
void BuildIntegralTableStep(PlotSession& session, Platform&, const RunListener&) {
  BuildIntegralTable(session);
}
void FindValueRangeStep(PlotSession& session, Platform&, const RunListener&) {
  FindValueRange(session);
}
void EnterGraphicsStep(PlotSession& session, Platform& platform, const RunListener&) {
  // On failure this throws Halt, which leaves the loop over the steps, so nothing after it draws.
  EnterGraphics(session, platform);
}
void ShowSplashStep(PlotSession& session, Platform& platform, const RunListener&) {
  ShowSplash(session, platform);
}
void DrawPlotScreenStep(PlotSession& session, Platform& platform, const RunListener&) {
  DrawPlotScreen(session, platform);
}
void DrawCurvesStep(PlotSession& session, Platform& platform, const RunListener&) {
  DrawCurves(session, platform);
}
void ReadKeyStep(PlotSession&, Platform& platform, const RunListener&) {
  // The wait comes before CloseGraph so that the plot stays up until a key is pressed.
  platform.console.ReadKey();  // the code is not used
  platform.graph.CloseGraph();
}

// EnterGraphics stands here twice under one phase; the part tells the two apart, and RunProgram
// picks the window title by it.
constexpr auto kSteps = std::to_array<PhaseStep>({
    {RunPart::kDialogue, Phase::kReadParameters, ReadParametersStep},
    {RunPart::kComputation, Phase::kBuildSampleTables, BuildSampleTablesStep},
    {RunPart::kComputation, Phase::kBuildIntegralTable, BuildIntegralTableStep},
    {RunPart::kComputation, Phase::kFindValueRange, FindValueRangeStep},
    {RunPart::kSplash, Phase::kEnterGraphics, EnterGraphicsStep},
    {RunPart::kSplash, Phase::kShowSplash, ShowSplashStep},
    {RunPart::kPlot, Phase::kEnterGraphics, EnterGraphicsStep},
    {RunPart::kPlot, Phase::kDrawPlotScreen, DrawPlotScreenStep},
    {RunPart::kPlot, Phase::kDrawCurves, DrawCurvesStep},
    {RunPart::kLastKey, Phase::kReadKey, ReadKeyStep},
});

// Each part is one stretch of the steps, so that it can be run on its own.
constexpr bool PartsInOrder() {
  for (std::size_t i = 1; i < kSteps.size(); ++i) {
    // Equal neighbours are allowed, a step back is not: splash, plot, splash would be 2, 3, 2 and
    // fail at the last.
    if (kSteps[i].part < kSteps[i - 1].part) return false;
  }
  return true;
}
static_assert(PartsInOrder());

}  // namespace

std::span<const PhaseStep> RunSteps() {
  // The span views the static table, so it stays valid after the return.
  return kSteps;
}

std::span<const PhaseStep> RunSteps(RunPart part) {
  // For kSplash the first loop stops at 4 and the second at 6, giving two steps. A part absent
  // from the table would give an empty span.
  std::size_t first = 0;
  while (first < kSteps.size() && kSteps[first].part != part) ++first;
  std::size_t end = first;
  while (end < kSteps.size() && kSteps[end].part == part) ++end;
  return std::span(kSteps).subspan(first, end - first);
}

void RunStep(const PhaseStep& step, PhaseRunner& runner, PlotSession& session, Platform& platform,
             const RunListener& listener) {
  // Called before InPhase, so an error thrown by the listener is not reported under this step's
  // phase.
  if (listener.phase_begins) listener.phase_begins(step.phase, session);
  runner.InPhase(step.phase, [&] { step.operation(session, platform, listener); });
}

}  // namespace dampplot
