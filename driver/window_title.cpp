/*
 * Builds the title by joining the session's values into the formula; only Decay and ExpShift need
 * their signs worked out.
 */
#include "driver/window_title.h"

#include "numerics/real_text.h"

namespace dampplot {

std::string PlotWindowTitle(const PlotSession& session) {
  const Real zero = Real::FromInt(0);
  // The formula has a minus before a, so a negative Decay is printed negated, without it; zero
  // gives "-0".
  const std::string decay =
      session.Decay < zero ? ShortRealText(-session.Decay) : "-" + ShortRealText(session.Decay);
  const std::string shift = session.ExpShift < zero ? ShortRealText(session.ExpShift)
                                                    : "+" + ShortRealText(session.ExpShift);
  return "dampplot: " + ShortRealText(session.Amplitude) + "*exp(" + decay + "*x" + shift +
         ")*sin(" + ShortRealText(session.Frequency) + "*x), x from " +
         ShortRealText(session.IntervalStart) + " to " + ShortRealText(session.IntervalEnd);
}

}  // namespace dampplot
