// What the page is given of a run's samples once they are computed: their table, where the
// curves draw them and which one each column of the picture reads out, so that the end of the
// run can show, walk and sound them after the program is gone.
#pragma once

#include <string>

#include "session/plot_session.h"

namespace dampplot {

// The plot's six values, one a line: what the page describes the plot with.
std::string ValuesText(const PlotSession& session);

// Hands the page the session's samples (page::SamplesComputed).
void TellSamples(const PlotSession& session);

}  // namespace dampplot
