// The plot window's title: the run's function and interval with their values, so that a
// screenshot tells which values made it.
#pragma once

#include <string>

#include "numerics/real.h"
#include "session/plot_session.h"

namespace dampplot {

// e.g. "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10". A negative a or b changes the sign
// before it instead of doubling it: a = -0.5 gives "exp(0.5*x+0)", b = -1 "exp(-0.5*x-1)".
std::string PlotWindowTitle(const PlotSession& session);

}  // namespace dampplot
