// What dampplot-png writes besides the pixels: the samples as a table, and the text chunks that
// say what a picture shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devices/png/png_image.h"
#include "session/plot_session.h"

namespace dampplot {

inline constexpr std::string_view kPngToolName = "dampplot-png";

// '#' comment lines (the program, the six values, YMin and YMax), the header row x, f1, f2, f3
// and the 200 samples, tab-separated, every value in the 17-character form of the labels.
std::string SampleTableText(const PlotSession& session);

// The program's name and what the picture shows (for the plot, the title of its window, with
// the run's values), and for the plot each of the six values.
std::vector<PngText> PictureTexts(const PlotSession& session, bool splash);

}  // namespace dampplot
