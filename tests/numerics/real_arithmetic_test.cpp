/*
 * Checks a six-byte binary floating-point number, Real, through its byte layout, conversions,
 * arithmetic, comparison, negation, truncation and the faults it throws. The binary operators run
 * as tables of operands and expected outcomes through one helper, where a row expects either a
 * value or a kind of failure, both written as text. Operands are mostly built from powers of two,
 * so that each lands exactly on, just above or just below a rounding or range boundary. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "numerics/real.h"
#include "numerics/real_fault.h"
#include "tests/support/real_test_support.h"

namespace dampplot {
namespace {

using enum RealFaultKind;

using testing::Exactly;
using testing::Failed;
using testing::Largest;
using testing::Outcome;
using testing::RealOf;
using testing::Show;
using testing::Smallest;

// One row of an operator table; the name appears only in the failure message, so it should tell
// which boundary the row probes.
struct BinaryCase {
  const char* name;
  Real a;
  Real b;
  std::string expected;  // Show() of the result or Failed(kind)
};

// Outcome runs the operation and gives text for a returned value or a fault alike, which is why
// one string column can hold both kinds of expectation. The check is non-fatal, so a failing row
// does not hide the rows after it.
void CheckTable(const std::vector<BinaryCase>& cases, const std::function<Real(Real, Real)>& op) {
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome([&] { return op(c.a, c.b); }), c.expected) << c.name;
  }
}

// The first byte is the exponent, with 129 standing for 2^0. The other five hold the 39-bit
// fraction, lowest byte first, and the top bit of the last byte is the sign. The leading 1 of the
// significand is not stored, so 1.0 is 0x81 followed by zeros.
TEST(RealBytes, FieldsInStorageOrder) {
  EXPECT_EQ(Exactly(1.0).Bytes(), (Real::Bytes6{0x81, 0, 0, 0, 0, 0}));
  // -2.5: exponent 130, fraction 0.25 * 2^39 = 2^37 (bit 5 of the last byte), sign on top.
  EXPECT_EQ(Exactly(-2.5).Bytes(), (Real::Bytes6{0x82, 0, 0, 0, 0, 0xA0}));
  // Every byte differs, so a swapped pair would show. 0x7F is 127, giving 2^(127 - 129) = 2^-2.
  // The last byte 0x89 splits into the sign bit and 0x09, the top seven bits of the fraction, so
  // the fraction reads 09 67 45 23 01.
  const Real::Bytes6 mixed{0x7F, 0x01, 0x23, 0x45, 0x67, 0x89};
  const Real r = Real::FromBytes(mixed);
  EXPECT_EQ(r.Bytes(), mixed);
  EXPECT_EQ(r.FractionField(), 0x0967452301u);
  EXPECT_TRUE(r.IsNegative());
  EXPECT_EQ(r.ToDouble(), -(1 + 0x0967452301 / std::ldexp(1.0, 39)) * std::ldexp(1.0, -2));
}

// An exponent byte of 0 means zero whatever the other bytes hold. 0x9A has its sign bit set, yet
// the value is not negative and its bytes come back all clear, so zero has a single representation
// and negating it must not set the sign.
TEST(RealBytes, ZeroExponentIsTheOneZero) {
  const Real r = Real::FromBytes({0, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_TRUE(r.IsZero());
  EXPECT_FALSE(r.IsNegative());
  EXPECT_EQ(r.Bytes(), Real::Bytes6{});
  EXPECT_EQ(r, Real());
  EXPECT_EQ((-r).Bytes(), Real::Bytes6{});
}

TEST(RealConversion, IntegersAndDoubles) {
  EXPECT_EQ(Show(Real::FromInt(0)), Show(Real()));
  EXPECT_EQ(Show(Real::FromInt(-460)), Show(Exactly(-460)));
  // A significand has 40 bits, the unstored 1 and 39 stored ones. From 2^40 on neighbouring values
  // are therefore 2 apart, while 2^40 - 1, forty one bits, is still exact.
  const std::int64_t two40 = std::int64_t{1} << 40;
  EXPECT_EQ(Real::FromInt(two40).ToDouble(), std::ldexp(1.0, 40));
  EXPECT_EQ(Real::FromInt(-two40 + 1).ToDouble(), -std::ldexp(1.0, 40) + 1);
  // 2^40 + 1 lies halfway between 2^40 and 2^40 + 2: away from zero.
  EXPECT_EQ(Real::FromInt(two40 + 1).ToDouble(), std::ldexp(1.0, 40) + 2);
  // The negative mirror tells rounding away from zero apart from rounding upward, which would give
  // -2^40 here.
  EXPECT_EQ(Real::FromInt(-two40 - 1).ToDouble(), -std::ldexp(1.0, 40) - 2);
  // The magnitude 2^63 has no positive counterpart in a signed 64-bit integer, so a conversion
  // that simply negates its argument would overflow on this input.
  EXPECT_EQ(Real::FromInt(std::numeric_limits<std::int64_t>::min()).ToDouble(),
            -std::ldexp(1.0, 63));
  EXPECT_EQ(Largest().ToDouble(), (2 - std::ldexp(1.0, -39)) * std::ldexp(1.0, 126));
  EXPECT_EQ(Smallest().ToDouble(), std::ldexp(1.0, -128));
}

TEST(RealAddition, RoundingCutAndLimits) {
  const double u = std::ldexp(1.0, -40);  // half a unit in the last place of 1
  // Distance in the row names is the difference of the two exponents: 1.5 * 2^-40 is at distance
  // 40 from 1 and still counts, while 1.5 * 2^-41 is at 41 and leaves 1 as it is. The two range
  // ends behave differently. Largest plus 2^86, half its last unit of 2^87, rounds up to 2^127 and
  // faults, whereas 1.5 * 2^-128 - 2^-128 = 2^-129 quietly becomes zero.
  CheckTable(
      {
          {"zero left", Real(), Exactly(-3), Show(Exactly(-3))},
          {"zero right", Exactly(7), Real(), Show(Exactly(7))},
          {"1 + 2^-40: halfway, away from zero", Exactly(1), Exactly(u), Show(Exactly(1 + 2 * u))},
          {"-1 - 2^-40", Exactly(-1), Exactly(-u), Show(Exactly(-1 - 2 * u))},
          {"1 + 2^-41 is 1", Exactly(1), Exactly(u / 2), Show(Exactly(1))},
          {"distance 40, above half", Exactly(1), Exactly(1.5 * u), Show(Exactly(1 + 2 * u))},
          {"distance 40, opposite signs: exact", Exactly(1), Exactly(-u), Show(Exactly(1 - u))},
          {"distance 41: the larger unchanged", Exactly(1),
           Exactly(std::ldexp(2 - std::ldexp(1.0, -39), -42)), Show(Exactly(1))},
          // Rounded exactly this would be 1 - 2^-40; the larger is returned unchanged.
          {"distance 41, opposite signs", Exactly(1), Exactly(-1.5 * u / 2), Show(Exactly(1))},
          {"distance 41, smaller first", Exactly(-1.5 * u / 2), Exactly(1), Show(Exactly(1))},
          {"distance 42", Exactly(1), Exactly(u / 4), Show(Exactly(1))},
          {"distance 42, opposite signs", Exactly(1), Exactly(-u / 4), Show(Exactly(1))},
          // The bit 2^-49 is cut away: 1 - (2^-10 + 2^-41) is halfway and goes away from zero,
          // where the exact difference would round to 1 - 2^-10 - 2^-40.
          {"cut changes the result", Exactly(1),
           Exactly(-(std::ldexp(1.0, -10) + std::ldexp(1.0, -41) + std::ldexp(1.0, -49))),
           Show(Exactly(1 - std::ldexp(1.0, -10)))},
          {"same signs: the cut bits cannot matter", Exactly(1),
           Exactly(std::ldexp(1.0, -10) + u + std::ldexp(1.0, -49)),
           Show(Exactly(1 + std::ldexp(1.0, -10) + 2 * u))},
          {"cancellation to zero", Exactly(123.625), Exactly(-123.625), Show(Real())},
          {"cancellation of the largest", Largest(), -Largest(), Show(Real())},
          {"carry into the next power of two", Exactly(2 - 2 * u), Exactly(u), Show(Exactly(2))},
          {"largest doubled", Largest(), Largest(), Failed(kOverflow)},
          {"largest plus half a unit: rounds out of range", Largest(),
           Exactly(std::ldexp(1.0, 126 - 40)), Failed(kOverflow)},
          {"most negative doubled", -Largest(), -Largest(), Failed(kOverflow)},
          {"difference below the smallest", RealOf(3, -129), -Smallest(), Show(Real())},
          {"smallest plus itself", Smallest(), Smallest(), Show(Exactly(std::ldexp(1.0, -127)))},
      },
      [](Real a, Real b) { return a + b; });
}

TEST(RealSubtraction, IsAdditionOfTheNegation) {
  const double u = std::ldexp(1.0, -40);
  // The last row shows that subtraction inherits the cut at distance 41: 1 - 0.75 * 2^-40 would
  // round to 1 - 2^-40 if computed exactly, but the result stays 1.
  CheckTable(
      {
          {"1 - 2^-40 exact", Exactly(1), Exactly(u), Show(Exactly(1 - u))},
          {"1 - -2^-40: halfway", Exactly(1), Exactly(-u), Show(Exactly(1 + 2 * u))},
          {"x - x", Exactly(-0.75), Exactly(-0.75), Show(Real())},
          {"0 - x", Real(), Exactly(5), Show(Exactly(-5))},
          {"x - 0", Exactly(5), Real(), Show(Exactly(5))},
          {"largest - -largest", Largest(), -Largest(), Failed(kOverflow)},
          {"distance 41 on the right", Exactly(1), Exactly(1.5 * u / 2), Show(Exactly(1))},
      },
      [](Real a, Real b) { return a - b; });
}

TEST(RealMultiplication, RoundingAndLimits) {
  const double u = std::ldexp(1.0, -40);
  // Chosen so that its square is 2^-40, exactly half a unit in the last place of 1.
  const double e20 = std::ldexp(1.0, -20);
  // The range is judged after rounding. In the last row the product is 2^-128 (1 - 2^-40), which
  // already fits 40 bits, so nothing rounds it up to the smallest value and it becomes zero. Too
  // small a product gives plain zero even with a negative factor, while too large a one faults.
  CheckTable(
      {
          {"zero", Real(), Largest(), Show(Real())},
          {"zero right", Exactly(-3), Real(), Show(Real())},
          {"exact", Exactly(-1.5), Exactly(2.5), Show(Exactly(-3.75))},
          // (1 + 2^-20)^2 = 1 + 2^-19 + 2^-40: halfway, away from zero.
          {"halfway", Exactly(1 + e20), Exactly(1 + e20), Show(Exactly(1 + 2 * e20 + 2 * u))},
          {"halfway negative", Exactly(-1 - e20), Exactly(1 + e20),
           Show(Exactly(-1 - 2 * e20 - 2 * u))},
          // (1 + 2^-39)^2 = 1 + 2^-38 + 2^-78: below halfway.
          {"just above a value", Exactly(1 + 2 * u), Exactly(1 + 2 * u), Show(Exactly(1 + 4 * u))},
          // (1 - 2^-40)(1 + 2^-39) = 1 + 2^-40 - 2^-79: just below halfway.
          {"just below halfway", Exactly(1 - u), Exactly(1 + 2 * u), Show(Exactly(1))},
          {"largest times 2", Largest(), Exactly(2), Failed(kOverflow)},
          {"largest times -1", Largest(), Exactly(-1), Show(-Largest())},
          {"largest squared", Largest(), Largest(), Failed(kOverflow)},
          {"smallest times 0.5", Smallest(), Exactly(0.5), Show(Real())},
          {"smallest times -0.5", Smallest(), Exactly(-0.5), Show(Real())},
          {"2^-64 squared is the smallest", Exactly(std::ldexp(1.0, -64)),
           Exactly(std::ldexp(1.0, -64)), Show(Smallest())},
          // 2^-128 (1 - 2^-42) lies below the range but rounds to 2^-128.
          {"rounds up into the range", Exactly(std::ldexp(1 - std::ldexp(1.0, -21), -64)),
           Exactly(std::ldexp(1 + std::ldexp(1.0, -21), -64)), Show(Smallest())},
          {"exactly below the range", Exactly(std::ldexp(2 - 2 * u, -65)),
           Exactly(std::ldexp(1.0, -64)), Show(Real())},
      },
      [](Real a, Real b) { return a * b; });
}

TEST(RealDivision, RoundingAndFailures) {
  // RealOf takes an integer significand, a power of two and an optional sign, so the expected
  // quotients are stated bit for bit instead of passing through a rounded double. A zero divisor
  // faults even when the dividend is zero too. At the upper limit, 0.25 / 2^-128 = 2^126 still
  // fits and 0.5 / 2^-128 = 2^127 does not.
  CheckTable(
      {
          {"1 / 0", Exactly(1), Real(), Failed(kDivisionByZero)},
          {"0 / 0", Real(), Real(), Failed(kDivisionByZero)},
          {"largest / 0", Largest(), Real(), Failed(kDivisionByZero)},
          {"0 / 5", Real(), Exactly(5), Show(Real())},
          {"exact", Exactly(-7.5), Exactly(2.5), Show(Exactly(-3))},
          // 1/3 = 2^-41 * 733007751850.67: up.
          {"1 / 3", Exactly(1), Exactly(3), Show(RealOf(733007751851, -41))},
          // 2/3 = 2^-40 * 733007751850.67 again; -1/3 the same magnitude.
          {"-1 / 3", Exactly(-1), Exactly(3), Show(RealOf(733007751851, -41, true))},
          // 1/10 = 2^-43 * 879609302220.8: up.
          {"1 / 10", Exactly(1), Exactly(10), Show(RealOf(879609302221, -43))},
          // 1/7 = 2^-42 * 628292358729.14: down.
          {"1 / 7", Exactly(1), Exactly(7), Show(RealOf(628292358729, -42))},
          {"largest / 0.5", Largest(), Exactly(0.5), Failed(kOverflow)},
          {"largest / largest", Largest(), Largest(), Show(Exactly(1))},
          {"smallest / 2", Smallest(), Exactly(2), Show(Real())},
          {"smallest / largest", Smallest(), Largest(), Show(Real())},
          {"1 / smallest", Exactly(1), Smallest(), Failed(kOverflow)},
          // 2^-127 / (1 - 2^-40) = 2^-127 (1 + 2^-40 + ...): above halfway.
          {"1 / largest", Exactly(1), Largest(), Show(RealOf((std::uint64_t{1} << 39) + 1, -166))},
          {"0.5 / smallest: 2^127", Exactly(0.5), Smallest(), Failed(kOverflow)},
          {"0.25 / smallest", Exactly(0.25), Smallest(), Show(Exactly(std::ldexp(1.0, 126)))},
      },
      [](Real a, Real b) { return a / b; });
}

TEST(RealComparison, OrderedAsNumbers) {
  // Ascending; neighbours in bits and across the sign included.
  const std::vector<Real> ascending = {
      -Largest(),
      Exactly(-2),
      Exactly(-1.5),
      Exactly(-1),
      Exactly(-1 + std::ldexp(1.0, -40)),
      -Smallest(),
      Real(),
      Smallest(),
      Exactly(std::ldexp(1.0, -127)),
      Exactly(0.5),
      Exactly(1),
      Exactly(1 + std::ldexp(1.0, -39)),
      Exactly(3),
      Largest(),
  };
  // Each pair is compared in both orders and each value with itself, with the positions serving as
  // the expected answer. The list must therefore stay strictly ascending: a repeated value would
  // fail the equality check.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const Real a = ascending[i];
      const Real b = ascending[j];
      EXPECT_EQ(a < b, i < j) << i << " " << j;
      EXPECT_EQ(a <= b, i <= j) << i << " " << j;
      EXPECT_EQ(a > b, i > j) << i << " " << j;
      EXPECT_EQ(a >= b, i >= j) << i << " " << j;
      EXPECT_EQ(a == b, i == j) << i << " " << j;
    }
  }
}

TEST(RealNegation, FlipsTheSignOfNonZeroOnly) {
  EXPECT_EQ(Show(-Exactly(2.5)), Show(Exactly(-2.5)));
  EXPECT_EQ(Show(-Exactly(-2.5)), Show(Exactly(2.5)));
  // The largest value is forty one bits scaled by 2^87, since (2 - 2^-39) * 2^126 = (2^40 - 1) *
  // 2^87. Negation may change nothing but the sign.
  EXPECT_EQ(Show(-Largest()), Show(RealOf((std::uint64_t{1} << 40) - 1, 87, true)));
  EXPECT_EQ((-Real()).Bytes(), Real::Bytes6{});
}

TEST(RealTrunc, TowardZeroWithinThirtyTwoBits) {
  struct Case {
    Real a;
    std::string expected;
  };
  // The fraction is dropped before the range matters: -2147483648.5 gives -2147483648, while
  // -2147483649 faults. The quotient -27 / 10 gives -2, which tells truncation from rounding down
  // to -3.
  const std::vector<Case> cases = {
      {Real(), "0"},
      {Exactly(1 - std::ldexp(1.0, -40)), "0"},
      {Exactly(-0.5), "0"},
      {Exactly(-1), "-1"},
      {Real::FromInt(-27) / Real::FromInt(10), "-2"},
      {Exactly(2.75), "2"},
      {Exactly(2147483647.875), "2147483647"},
      {Exactly(-2147483648.5), "-2147483648"},
      {Exactly(-2147483648.0), "-2147483648"},
      {Exactly(2147483648.0), Failed(kOutOfRange)},
      {Exactly(-2147483649.0), Failed(kOutOfRange)},
      {Exactly(4294967296.0), Failed(kOutOfRange)},
      {Largest(), Failed(kOutOfRange)},
      {-Largest(), Failed(kOutOfRange)},
  };
  for (const auto& c : cases) {
    std::string outcome;
    // Trunc yields an integer, so its result is turned into text here, giving a number and a fault
    // the same form for the comparison.
    try {
      outcome = std::to_string(Trunc(c.a));
    } catch (const RealFault& fault) {
      outcome = Failed(fault.Kind());
    }
    EXPECT_EQ(outcome, c.expected) << c.a.ToDouble();
  }
}

// A failing operation names itself and its operands as it was given them, so that whoever tells
// the user can say what they stand for.
TEST(RealFaults, NameTheOperationAndItsOperands) {
  // Some of the operations below capture this by reference, so it has to outlive the loop that
  // calls them.
  const Real one = Exactly(1);
  // Operations with a single operand report zero as the second one. Trunc's integer is wrapped in
  // Exactly only to fit the common signature. Exp(-100), about 2^-144, is expected to fault as an
  // overflow, unlike a product too small for the range, which becomes zero. For Exp(88.5), y is
  // 88.5 / ln 2, about 127.7, so it lies between the two limits.
  const struct {
    const char* name;
    std::function<Real()> operation;
    RealFaultKind kind;
    RealOperation named;
    Real first;
    Real second;
  } cases[] = {
      {"1 / 0", [&] { return one / Real(); }, kDivisionByZero, RealOperation::kDivide, one, Real()},
      {"0 / 0", [] { return Real() / Real(); }, kDivisionByZero, RealOperation::kDivide, Real(),
       Real()},
      {"largest + largest", [] { return Largest() + Largest(); }, kOverflow, RealOperation::kAdd,
       Largest(), Largest()},
      // a - b is a + (-b).
      {"largest - -largest", [] { return Largest() - -Largest(); }, kOverflow, RealOperation::kAdd,
       Largest(), Largest()},
      {"largest * 2", [] { return Largest() * Exactly(2); }, kOverflow, RealOperation::kMultiply,
       Largest(), Exactly(2)},
      {"1 / smallest", [&] { return one / Smallest(); }, kOverflow, RealOperation::kDivide, one,
       Smallest()},
      {"Trunc(2147483648)", [] { return Exactly(Trunc(Exactly(2147483648.0))); }, kOutOfRange,
       RealOperation::kTrunc, Exactly(2147483648.0), Real()},
      {"Trunc(-1e10)", [] { return Exactly(Trunc(Exactly(-1e10))); }, kOutOfRange,
       RealOperation::kTrunc, Exactly(-1e10), Real()},
      {"Exp(-100)", [] { return Exp(Exactly(-100)); }, kOverflow, RealOperation::kExp,
       Exactly(-100), Real()},
      // 2^y from y = 127 on, short of the bound of 128 on y: Exp's own fault all the same.
      {"Exp(88.5)", [] { return Exp(Exactly(88.5)); }, kOverflow, RealOperation::kExp,
       Exactly(88.5), Real()},
      // |a| / ln 2 would overflow itself.
      {"Exp(largest)", [] { return Exp(Largest()); }, kOverflow, RealOperation::kExp, Largest(),
       Real()},
  };
  for (const auto& c : cases) {
    try {
      // The returned value is dropped because only the fault matters. Without one, the next line
      // records a failure, and the loop still goes on to the remaining cases.
      c.operation();
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const RealFault& fault) {
      EXPECT_EQ(fault.Kind(), c.kind) << c.name;
      EXPECT_EQ(fault.Operation(), c.named) << c.name;
      EXPECT_EQ(Show(fault.First()), Show(c.first)) << c.name;
      EXPECT_EQ(Show(fault.Second()), Show(c.second)) << c.name;
    }
  }
}

}  // namespace
}  // namespace dampplot
