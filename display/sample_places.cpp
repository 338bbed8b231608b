/*
 * Maps a session's samples to pixels ahead of use, through the same functions the curves are drawn
 * with.
 */
#include "display/sample_places.h"

#include <cstddef>

#include "display/plot_geometry.h"

namespace dampplot {

SamplePlaces PlaceSamples(const PlotSession& session) {
  SamplePlaces places;
  const std::array<const SampleTable*, 3> curves = {&session.F1Table, &session.F2Table,
                                                    &session.F3Table};
  for (int i = 1; i <= SampleCount; ++i) {
    // The tables count from 1 and the arrays from 0: sample 200 lands at index 199.
    const auto at = static_cast<std::size_t>(i - 1);
    places.columns[at] = SampleColumn(session, i);
    for (std::size_t curve = 0; curve < curves.size(); ++curve) {
      places.rows[curve][at] = MapY(session, (*curves[curve])[i]);
    }
  }
  return places;
}

}  // namespace dampplot
