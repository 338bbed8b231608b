// The reason line of a run-time error: for the user, in plain words, why the run stopped.
#pragma once

#include <string>
#include <string_view>

#include "numerics/real_text.h"

namespace dampplot {

// Why a typed text is not a number, without the program's name: "'1,5' is not a number: the
// decimal mark is a point", "'1e39' is out of range: numbers go up to about 1.7E+38".
std::string NotANumberReason(std::string_view text, RealTextFault fault);

}  // namespace dampplot
