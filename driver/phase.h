// The phases of a run, each named after its operation: the name is where a run-time error in it
// is reported ("Runtime error 200 at DrawPlotScreen.").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dampplot {

// In the order the run goes through them; EnterGraphics comes twice, before the splash and
// before the plot.
enum class Phase : std::uint8_t {
  kReadParameters,
  kBuildSampleTables,
  kBuildIntegralTable,
  kFindValueRange,
  kEnterGraphics,
  kShowSplash,
  kDrawPlotScreen,
  kDrawCurves,
  kReadKey,  // the last key, then CloseGraph
};

inline constexpr std::array<std::string_view, 9> kPhaseNames = {
    "ReadParameters", "BuildSampleTables", "BuildIntegralTable", "FindValueRange", "EnterGraphics",
    "ShowSplash",     "DrawPlotScreen",    "DrawCurves",         "ReadKey",
};
static_assert(kPhaseNames.size() == static_cast<std::size_t>(Phase::kReadKey) + 1);

constexpr std::string_view PhaseName(Phase phase) {
  return kPhaseNames[static_cast<std::size_t>(phase)];
}

}  // namespace dampplot
