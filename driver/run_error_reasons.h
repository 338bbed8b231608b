// The run-time errors as the user gets them: the code a fault ends the run with, and the reason
// line, in plain words, of why the run stopped. Every such word is written here.
#pragma once

#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "numerics/real_fault.h"
#include "numerics/real_text.h"

namespace dampplot {

// 200 for a division by zero, 205 for an overflow, 207 for a truncation out of range.
int RunErrorCode(const RealFault& fault);

// Why a Real fault stopped the run, without the program's name. A fault of the tables or of the
// plot tells what its operands stand for ("the interval's start and end are equal"); any other
// one what the operation met ("a division by zero").
std::string RealFaultReason(const RealFault& fault);

// Why the console's pending I/O error stopped the run: the reason it was left with ("'1,5' is
// not a number: ..."), or the input that ended during the dialogue.
std::string IoErrorReason(const RunError& error);

// Why a typed text is not a number, without the program's name: "'1,5' is not a number: the
// decimal mark is a point", "'1e39' is out of range: numbers go up to about 1.7E+38".
std::string NotANumberReason(std::string_view text, RealTextFault fault);

}  // namespace dampplot
