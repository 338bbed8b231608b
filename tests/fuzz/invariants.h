// The invariants the fuzz targets hold the program to. Each check runs one input and returns an
// empty string when every invariant held, or a line saying which one broke. The fuzzers abort on
// a non-empty result; the corpus replay test runs the same checks on the stored inputs.
#pragma once

#include <string>
#include <string_view>

namespace dampplot::fuzz {

// ReadReal on arbitrary bytes: a number or error 106, never anything else, by the number syntax.
std::string CheckReadRealText(std::string_view bytes);

}  // namespace dampplot::fuzz
