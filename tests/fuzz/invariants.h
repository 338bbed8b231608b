// The invariants the fuzz targets hold the program to. Each check runs one input and returns an
// empty string when every invariant held, or a line saying which one broke. The fuzzers abort on
// a non-empty result; the corpus replay test runs the same checks on the stored inputs.
#pragma once

#include <string>
#include <string_view>

namespace dampplot::fuzz {

// ReadReal on arbitrary bytes: a number or error 106, never anything else, by the number syntax.
std::string CheckReadRealText(std::string_view bytes);

// The line editor on arbitrary key streams: the first byte chooses typed or piped keys, the rest
// are the keys. Every key edits, echoes and ends lines as the console's line input says, at most
// 126 characters are held, and the console reads the same lines.
std::string CheckLineEditor(std::string_view input);

// The whole run on arbitrary input (the first byte chooses typed or piped keys, a display or
// none, and an interrupt): the dialogue writes exactly its texts and the echo of the lines it
// reads, the run ends with one of the program's statuses and writes only that ending's text.
std::string CheckWholeRun(std::string_view input);

}  // namespace dampplot::fuzz
