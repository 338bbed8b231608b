// ReadReal on the console: the number syntax of the typed values, read from its buffered input.
#pragma once

#include "numerics/real.h"

namespace dampplot {

struct Console;

// ReadReal on the console's buffered input, reading further lines as needed. A text that is not a
// number leaves I/O error 106 pending on the console, with the reason it is not, and gives 0; it
// does not throw.
Real ReadReal(Console& console);

}  // namespace dampplot
