// The plot window's title: the run's function and interval with their values, so that a
// screenshot tells which values made it.
#pragma once

#include <string>

#include "numerics/real.h"
#include "session/plot_session.h"

namespace dampplot {

// The value label's digits (FormatReal) without its trailing zeros: "0.5", "-3", "10",
// "1.2345678901E+15". Positional while it needs at most 11 digits before the point and 4 zeros
// after it, scientific beyond.
std::string ShortRealText(Real value);

// e.g. "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10". A negative a or b changes the sign
// before it instead of doubling it: a = -0.5 gives "exp(0.5*x+0)", b = -1 "exp(-0.5*x-1)".
std::string PlotWindowTitle(const PlotSession& session);

}  // namespace dampplot
