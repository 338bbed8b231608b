// The whole dialogue and computation on arbitrary input.
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/invariants.h"

DAMPPLOT_FUZZ_TARGET(dampplot::fuzz::CheckWholeRun)
