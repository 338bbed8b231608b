/*
 * Turns a pointer position into the values of the nearest sample. The columns are computed once,
 * at construction, while TextAt reads the tables at each call, so the session must outlive the
 * readout.
 */
#include "display/sample_readout.h"

#include <cstdlib>

#include "display/plot_fault.h"
#include "display/plot_geometry.h"
#include "numerics/real_text.h"

namespace dampplot {

SampleReadout::SampleReadout(const PlotSession& session) : session_(session) {
  try {
    for (int i = 1; i <= SampleCount; ++i) columns_[i] = SampleColumn(session, i);
    // Set only after the whole loop, so columns left half filled by a fault are not searched.
    placed_ = true;
  } catch (const PlotFault&) {
    placed_ = false;  // the run stops there with this error; the readout only stays silent
  }
}

int SampleReadout::SampleAt(int x, int y) const {
  if (!placed_ || x < PlotLeft || x > PlotRight || y < PlotTop || y > PlotBottom) return 0;
  int nearest = 1;
  for (int i = 2; i <= SampleCount; ++i) {
    // The strict comparison keeps the earlier sample on a tie: with columns 140 and 142, x = 141
    // gives sample 1.
    if (std::abs(columns_[i] - x) < std::abs(columns_[nearest] - x)) nearest = i;
  }
  return nearest;
}

std::string SampleReadout::TextAt(int x, int y) const {
  const int nearest = SampleAt(x, y);
  if (nearest == 0) return {};
  return "x = " + FormatReal(session_.XTable[nearest]) +
         ", f1 = " + FormatReal(session_.F1Table[nearest]) +
         ", f2 = " + FormatReal(session_.F2Table[nearest]) +
         ", f3 = " + FormatReal(session_.F3Table[nearest]);
}

}  // namespace dampplot
