// Scaling a Real by a power of ten, the way both text forms do it.
#pragma once

#include "numerics/real.h"

namespace dampplot {

inline constexpr int kMaxDecimalScale = 38;

// 10^n for 0 <= n <= 38: the Real nearest 10^(4 * (n div 4)), times 10 (n mod 4) times, each
// product rounded.
Real PowerOfTen(int n);

// value * 10^n for n >= 0, value / 10^-n for n < 0; |n| <= 38. It can overflow.
Real ScaleByPowerOfTen(Real value, int n);

}  // namespace dampplot
