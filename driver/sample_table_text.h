// The samples of a run as tab-separated text, as dampplot-png --table writes them and the page
// saves them, and the lines that say which program wrote them and for which values.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "numerics/real.h"
#include "session/plot_session.h"

namespace dampplot {

inline constexpr std::string_view kPngToolName = "dampplot-png";

// "dampplot-png VERSION": the writer a table and a picture name.
std::string PngToolAndVersion();

// The six values by the names of dampplot-png's options, in the order of the dialogue.
std::array<std::pair<std::string_view, Real>, 6> NamedParameters(const PlotSession& session);

// '#' comment lines (the program, the six values, YMin and YMax), the header row x, f1, f2, f3
// and the 200 samples, tab-separated, every value in the 17-character form of the labels.
std::string SampleTableText(const PlotSession& session);

}  // namespace dampplot
