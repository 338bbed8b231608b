// The steps of a run, in order, each a phase and its operation, written once: the program goes
// through them all; dampplot-png, the icon and the curve benchmark through their parts.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "driver/phase.h"
#include "driver/phase_runner.h"
#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

// What a run tells as it goes (the page says what is on its screen); either may be empty.
struct RunListener {
  // As each step begins, with the session as the steps before it have left it.
  std::function<void(Phase phase, const PlotSession& session)> phase_begins = {};
  // As the dialogue shows prompt `index` (0 to 5, start, end, A, a, b, c), before it reads that
  // value.
  std::function<void(int index)> prompt_shown = {};
};

// The parts of the run: each is a stretch of the steps, in this order.
enum class RunPart : std::uint8_t {
  kDialogue,     // ReadParameters
  kComputation,  // BuildSampleTables, BuildIntegralTable, FindValueRange
  kSplash,       // EnterGraphics, ShowSplash
  kPlot,         // EnterGraphics, DrawPlotScreen, DrawCurves
  kLastKey,      // ReadKey, CloseGraph
};

struct PhaseStep {
  RunPart part;
  Phase phase;
  void (*operation)(PlotSession& session, Platform& platform, const RunListener& listener);
};

// Every step of the run, in order.
std::span<const PhaseStep> RunSteps();
// The steps of one part.
std::span<const PhaseStep> RunSteps(RunPart part);

// Runs `step` inside `runner`'s Run: `listener` hears it begin, and a run-time error in it is
// reported at its phase.
void RunStep(const PhaseStep& step, PhaseRunner& runner, PlotSession& session, Platform& platform,
             const RunListener& listener = {});

}  // namespace dampplot
