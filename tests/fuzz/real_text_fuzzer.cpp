// ReadReal on arbitrary bytes.
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/invariants.h"

DAMPPLOT_FUZZ_TARGET(dampplot::fuzz::CheckReadRealText)
