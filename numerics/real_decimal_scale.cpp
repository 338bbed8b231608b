#include "numerics/real_decimal_scale.h"

#include <array>
#include <cassert>

#include "numerics/real_core.h"

namespace dampplot {
namespace {

// 10^0, 10^4, ..., 10^36 exactly; 10^36 still fits the wide integer. Each is rounded to the
// nearest Real when used (none lies halfway).
constexpr std::array<RealWide, 10> kExactPowersOfTenThousand = [] {
  std::array<RealWide, 10> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10000;
  return powers;
}();

}  // namespace

Real PowerOfTen(int n) {
  assert(n >= 0 && n <= kMaxDecimalScale);
  Real power = RoundAndPack(false, kExactPowersOfTenThousand[static_cast<std::size_t>(n / 4)], 0);
  const Real ten = Real::FromInt(10);
  for (int i = 0; i < n % 4; ++i) power = power * ten;
  return power;
}

Real ScaleByPowerOfTen(Real value, int n) {
  return n >= 0 ? value * PowerOfTen(n) : value / PowerOfTen(-n);
}

}  // namespace dampplot
