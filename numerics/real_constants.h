// The Real constants behind Exp, Sin and Cos.
#pragma once

#include "numerics/real.h"

namespace dampplot {

Real RealLn2();     // the Real nearest ln 2
Real RealHalfPi();  // the Real nearest pi/2; pi and 2pi are it doubled

}  // namespace dampplot
