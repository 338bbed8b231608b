#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numerics/real.h"
#include "numerics/real_core.h"
#include "numerics/real_fault.h"
#include "numerics/real_text.h"
#include "tests/support/real_test_support.h"

namespace dampplot {
namespace {

using enum RealFaultKind;

using testing::Exactly;
using testing::Failed;
using testing::Largest;
using testing::Outcome;
using testing::Show;

Real Read(std::string_view text) {
  return *ParseRealToken(text);
}

// Distance from x to the nearest Real's value, in units of the last place of the Real nearest x.
double UlpsFrom(Real r, long double x) {
  const long double ulp = std::ldexp(1.0L, std::ilogb(x) - 39);
  return static_cast<double>(std::fabs(static_cast<long double>(r.ToDouble()) - x) / ulp);
}

TEST(RealConstants, AreTheNearestReals) {
  const long double ln2 = 0.693147180559945309417232121458176568L;
  const long double half_pi = 1.57079632679489661923132169163975144L;
  // Clearly within half a unit: no long double rounding of the constants could change them.
  EXPECT_LT(UlpsFrom(kRealLn2, ln2), 0.49);
  EXPECT_LT(UlpsFrom(kRealHalfPi, half_pi), 0.49);
}

TEST(RealExp, TableOfCases) {
  const Real ln2 = kRealLn2;
  const std::vector<std::pair<Real, std::string>> cases = {
      {Real(), Show(Exactly(1))},
      // y = a / ln 2 is exactly 1, 2, 64: powers of two exactly.
      {ln2, Show(Exactly(2))},
      {ln2 * Exactly(2), Show(Exactly(4))},
      {ln2 * Exactly(64), Show(Exactly(std::ldexp(1.0, 64)))},
      {-ln2, Show(Exactly(0.5))},
      {-(ln2 * Exactly(64)), Show(Exactly(std::ldexp(1.0, -64)))},
      {Read("88.03"), Failed(kOverflow)},
      {Read("-88.03"), Failed(kOverflow)},
      {Read("100"), Failed(kOverflow)},
      {Read("-100"), Failed(kOverflow)},  // although 1/p would lie in range
      {Largest(), Failed(kOverflow)},
      {-Largest(), Failed(kOverflow)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome([&c] { return Exp(c.first); }), c.second) << FormatReal(c.first);
  }
}

TEST(RealExp, EdgesOfTheRange) {
  EXPECT_EQ(FormatReal(Exp(Read("88.0296"))), " 1.7012554291E+38");
  EXPECT_EQ(FormatReal(Exp(Read("-88"))), " 6.0546018957E-39");
  EXPECT_EQ(FormatReal(Exp(Read("-88.0296"))), " 5.8780121016E-39");
  // The largest argument that does not fail gives 2^y just below 2^127; 1/p lies just above
  // 2^-127, the smallest result.
  const Real edge = Read("88.02969193");
  EXPECT_NEAR(Exp(edge).ToDouble() / 1.7014118346e38, 1.0, 1e-8);
  EXPECT_NEAR(Exp(-edge).ToDouble() / 5.8774717546e-39, 1.0, 1e-8);
  EXPECT_EQ(Outcome([] { return Exp(Read("88.029692")); }), Failed(kOverflow));
  EXPECT_EQ(Outcome([] { return Exp(Read("-88.029692")); }), Failed(kOverflow));
  // No argument gives a result below 2^-127.
  Real a = Read("-88.0296");
  for (int i = 0; i < 100; ++i, a = a - Read("1e-8")) {
    try {
      EXPECT_GE(Exp(a).ToDouble(), std::ldexp(1.0, -127));
    } catch (const RealFault& fault) {
      EXPECT_EQ(fault.Kind(), kOverflow);
    }
  }
}

// y = |a| / ln 2 is rounded to 40 bits before 2^y, so the result keeps about |y| * 2^-41 of
// relative error on top of the last rounding.
TEST(RealExp, FollowsTheNaturalExponential) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> argument(-88.0, 88.0);
  for (int i = 0; i < 20000; ++i) {
    const Real a =
        Real::FromInt(0) + Exactly(std::ldexp(std::round(std::ldexp(argument(rng), 32)), -32));
    const long double expected = std::exp(static_cast<long double>(a.ToDouble()));
    const double y = std::fabs(a.ToDouble()) / std::log(2.0);
    const double tolerance = (y + 2) * std::ldexp(1.0, -40);
    ASSERT_NEAR(static_cast<double>(Exp(a).ToDouble() / expected), 1.0, tolerance) << a.ToDouble();
  }
}

TEST(RealSin, TableOfCases) {
  const Real half_pi = kRealHalfPi;
  const Real pi = half_pi + half_pi;
  const Real two_pi = pi + pi;
  const Real tiny = Exactly(std::ldexp(1.5, -22));
  const std::vector<std::pair<Real, Real>> cases = {
      {Real(), Real()},
      {tiny, tiny},  // below 2^-21: a itself
      {-tiny, -tiny},
      {Exactly(std::ldexp(1.0, -21)), Exactly(std::ldexp(1.0, -21))},  // sin rounds to it too
      {half_pi, Exactly(1)},
      {-half_pi, Exactly(-1)},
      {pi, Real()},  // quadrant 2, remainder 0
      {-pi, Real()},
      {half_pi * Exactly(3), Exactly(-1)},
      {two_pi, Real()},  // reduced: 0 turns left over
      {two_pi * Exactly(5), Real()},
      {Read("1E+13"), Real()},
      {Read("-1E+13"), Real()},
      {Read("1.7272E+12"), Real()},
      {Largest(), Real()},
  };
  for (const auto& [a, expected] : cases) {
    EXPECT_EQ(Show(Sin(a)), Show(expected)) << FormatReal(a);
  }
}

TEST(RealCos, TableOfCases) {
  const Real half_pi = kRealHalfPi;
  const Real pi = half_pi + half_pi;
  const std::vector<std::pair<Real, Real>> cases = {
      {Real(), Exactly(1)},
      {half_pi, Real()},
      {-half_pi, Exactly(-1) + Exactly(1)},  // Sin(pi): 0
      {pi, Exactly(-1)},
      {Read("1E+13"), Real()},
      {Read("-1E+13"), Real()},
      {Read("1.7272E+12"), Real()},
      {-Largest(), Real()},
  };
  for (const auto& [a, expected] : cases) {
    EXPECT_EQ(Show(Cos(a)), Show(expected)) << FormatReal(a);
  }
}

// From 2^38 turns on the reduced angle is 0 or pi, whose sine is exactly 0.
TEST(RealSin, ZeroForEveryLargeArgument) {
  Real a = Read("1.7272E+12");
  const Real factor = Read("1.0137");
  while (a < Read("1E+38")) {
    EXPECT_TRUE(Sin(a).IsZero()) << FormatReal(a);
    EXPECT_TRUE(Sin(-a).IsZero()) << FormatReal(a);
    EXPECT_TRUE(Cos(a).IsZero()) << FormatReal(a);
    a = a * factor;
  }
}

// Sin and Cos are the rounded sine and cosine but for the Real pi/2 standing for pi/2 (apart by
// less than 2^-41 per quadrant) and the rounding of the reduction beyond 2pi and of a - pi/2.
TEST(RealSin, FollowsTheSineAndCosine) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> angle(-7.0, 7.0);
  for (int i = 0; i < 20000; ++i) {
    const Real a = Exactly(std::ldexp(std::round(std::ldexp(angle(rng), 36)), -36));
    const long double x = a.ToDouble();
    // Beyond 2pi the reduction a / 2pi adds up to about |a| * 2^-41 more.
    const double magnitude = std::fabs(a.ToDouble());
    const double slack = (magnitude < 6.28 ? 8 : 8 + 2 * magnitude) * std::ldexp(1.0, -41);
    ASSERT_NEAR(Sin(a).ToDouble(), static_cast<double>(std::sin(x)), slack) << a.ToDouble();
    // a - pi/2 is rounded as well.
    const double cos_slack = slack + magnitude * std::ldexp(1.0, -40);
    ASSERT_NEAR(Cos(a).ToDouble(), static_cast<double>(std::cos(x)), cos_slack) << a.ToDouble();
    EXPECT_EQ(Show(Sin(-a)), Show(-Sin(a)));
  }
}

}  // namespace
}  // namespace dampplot
