// What dampplot-png writes besides the pixels: the text chunks that say what a picture shows.
// The samples' table is driver/sample_table_text.h's, which the page saves too.
#pragma once

#include <vector>

#include "devices/png/png_image.h"
#include "session/plot_session.h"

namespace dampplot {

// The program's name and what the picture shows (for the plot, the title of its window, with
// the run's values), and for the plot each of the six values.
std::vector<PngText> PictureTexts(const PlotSession& session, bool splash);

}  // namespace dampplot
