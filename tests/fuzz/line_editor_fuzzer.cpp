// The line editor on arbitrary key streams.
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/invariants.h"

DAMPPLOT_FUZZ_TARGET(dampplot::fuzz::CheckLineEditor)
