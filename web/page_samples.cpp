#include "web/page_samples.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/plot_fault.h"
#include "display/plot_geometry.h"
#include "display/sample_places.h"
#include "display/sample_readout.h"
#include "driver/sample_table_text.h"
#include "numerics/real_text.h"
#include "platform/graphics/framebuffer.h"
#include "web/page_bridge.h"

namespace dampplot {
namespace {

// A sample's number goes to the page in one byte.
static_assert(SampleCount <= 255);

// The columns of the samples, then their rows on the three curves; empty where the curves could
// not be drawn (the run stops there, or already has).
std::vector<std::int16_t> PlacesOf(const PlotSession& session) {
  std::vector<std::int16_t> flat;
  try {
    const SamplePlaces places = PlaceSamples(session);
    flat.insert(flat.end(), places.columns.begin(), places.columns.end());
    for (const auto& rows : places.rows) flat.insert(flat.end(), rows.begin(), rows.end());
  } catch (const PlotFault&) {
    flat.clear();
  }
  return flat;
}

}  // namespace

std::string ValuesText(const PlotSession& session) {
  std::string values;
  for (const auto& [name, value] : NamedParameters(session)) values += ShortRealText(value) + "\n";
  return values;
}

void TellSamples(const PlotSession& session) {
  const SampleReadout readout(session);
  std::array<std::uint8_t, kScreenWidth> column_samples{};
  for (int x = 0; x < kScreenWidth; ++x) {
    column_samples[static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(readout.SampleAt(x, PlotTop));
  }
  page::SamplesComputed(ValuesText(session), SampleTableText(session), PlacesOf(session),
                        column_samples, PlotTop, PlotBottom);
}

}  // namespace dampplot
