// The numbers of a run: the sampled function and derivative, the running integral and the
// common value range of the three.
#pragma once

#include "session/plot_session.h"

namespace dampplot {

// Step, XTable, F1Table, F2Table from the six parameters.
void BuildSampleTables(PlotSession& session);
// F3Table by the trapezoid rule over F1Table.
void BuildIntegralTable(PlotSession& session);
// YMin and YMax over the 600 values of the three tables.
void FindValueRange(PlotSession& session);

}  // namespace dampplot
