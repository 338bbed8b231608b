// Where the curves draw each sample on the plot screen: its column, and its row on each curve,
// for a cursor laid over the finished picture.
#pragma once

#include <array>
#include <cstdint>

#include "session/plot_session.h"

namespace dampplot {

struct SamplePlaces {
  std::array<std::int16_t, SampleCount> columns{};              // sample 1 first
  std::array<std::array<std::int16_t, SampleCount>, 3> rows{};  // on f1, f2 and f3
};

// The vertices of the three curves, as DrawCurves places them. Throws the PlotFault the curves
// would meet where they cannot be placed (equal interval ends, a range of one value).
SamplePlaces PlaceSamples(const PlotSession& session);

}  // namespace dampplot
