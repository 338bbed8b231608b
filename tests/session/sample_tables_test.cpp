// The numbers of a run: sample tables, running integral and value range.
#include "session/sample_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "session/sample_fault.h"
#include "tests/support/sessions.h"

namespace dampplot {
namespace {

Real Half() {
  return Ratio(1, 2);
}

// A Real from the hex of its six bytes, exponent byte first.
Real FromHex(const std::string& hex) {
  Real::Bytes6 bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }
  return Real::FromBytes(bytes);
}

// The fault that stops BuildSampleTables on `session`, which is left as the phase left it.
std::optional<SampleFault> FailureOf(PlotSession& session) {
  try {
    BuildSampleTables(session);
  } catch (const SampleFault& fault) {
    return fault;
  }
  return std::nullopt;
}

TEST(TypicalRun, MatchesTheFiguresOfTheRun) {
  const PlotSession s = TypicalSession();
  EXPECT_NEAR(s.Step.ToDouble(), 0.050251256, 1e-9);
  EXPECT_NEAR(s.F1Table[2].ToDouble(), 0.29291391, 1e-8);
  EXPECT_NEAR(s.F2Table[2].ToDouble(), 5.6383049, 1e-7);
  EXPECT_NEAR(s.F3Table[2].ToDouble(), 0.0073596459, 1e-10);
  EXPECT_NEAR(s.F3Table[200].ToDouble(), 0.64743387, 1e-8);
  EXPECT_NEAR(s.YMin.ToDouble(), -3.7500647, 1e-7);
  EXPECT_EQ(s.YMin, s.F2Table[20]);
  EXPECT_EQ(s.YMax, s.F2Table[1]);
  EXPECT_NEAR(s.YMax.ToDouble(), 6.0, 1e-11);
  EXPECT_NEAR(s.XTable[200].ToDouble(), 10.0, 1e-9);
}

// Bit patterns worked out by tests/numerics/reference_model.py, an exact rational model.
TEST(TypicalRun, MatchesTheExactModelBitForBit) {
  const PlotSession s = TypicalSession();
  const struct {
    const char* name;
    Real actual;
    const char* expected;
  } cases[] = {
      {"Step", s.Step, "7cfce442d44d"},
      {"XTable[20]", s.XTable[20], "80ef6f0f6c74"},
      {"XTable[200]", s.XTable[200], "840200000020"},
      {"F1Table[2]", s.F1Table[2], "7f7ec2cff815"},
      {"F1Table[100]", s.F1Table[100], "7df41bce4070"},
      {"F1Table[200]", s.F1Table[200], "7aa1048525da"},
      {"F2Table[2]", s.F2Table[2], "83c651fe6c34"},
      {"F2Table[100]", s.F2Table[100], "7f6b70f6f6d2"},
      {"F2Table[200]", s.F2Table[200], "7abc328f3e53"},
      {"F3Table[2]", s.F3Table[2], "792e362f2971"},
      {"F3Table[20]", s.F3Table[20], "8170d804f501"},
      {"F3Table[200]", s.F3Table[200], "8054f439be25"},
      {"YMin", s.YMin, "82aa640f01f0"},
      {"YMax", s.YMax, "830000000040"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.actual, FromHex(c.expected)) << c.name << " is " << c.actual.ToDouble();
  }
}

TEST(SampleTables, AbscissaeAreAccumulatedFromTheStart) {
  PlotSession s = RunValues(R(0), R(199), R(1), R(0), R(0), R(1));
  BuildSampleTables(s);
  EXPECT_EQ(s.Step, R(1));
  for (int i = 1; i <= SampleCount; ++i) ASSERT_EQ(s.XTable[i], R(i - 1)) << i;
}

TEST(SampleTables, ReversedIntervalRunsDownwards) {
  PlotSession s = Computed(RunValues(R(10), R(0), R(2), Half(), R(0), R(3)));
  EXPECT_LT(s.Step, Real());
  for (int i = 2; i <= SampleCount; ++i) ASSERT_LT(s.XTable[i], s.XTable[i - 1]) << i;
}

TEST(SampleTables, EqualEndsGiveConstantTablesAndZeroIntegral) {
  const PlotSession s = Computed(RunValues(R(1), R(1), R(2), Half(), R(0), R(3)));
  EXPECT_TRUE(s.Step.IsZero());
  for (int i = 1; i <= SampleCount; ++i) {
    ASSERT_EQ(s.XTable[i], R(1));
    ASSERT_EQ(s.F1Table[i], s.F1Table[1]);
    ASSERT_EQ(s.F2Table[i], s.F2Table[1]);
    ASSERT_TRUE(s.F3Table[i].IsZero());
  }
  // f1(1) = 2 e^-0.5 sin 3 > 0 and f2(1) < 0 here, so the range is f2 .. f1.
  EXPECT_EQ(s.YMin, s.F2Table[1]);
  EXPECT_EQ(s.YMax, s.F1Table[1]);
}

TEST(SampleTables, ZeroAmplitudeOrFrequencyGivesAnAllZeroRange) {
  for (const PlotSession& p : {RunValues(R(0), R(10), R(0), Half(), R(0), R(3)),
                               RunValues(R(0), R(10), R(2), Half(), R(0), R(0))}) {
    const PlotSession s = Computed(p);
    for (int i = 1; i <= SampleCount; ++i) {
      ASSERT_TRUE(s.F1Table[i].IsZero() && s.F2Table[i].IsZero() && s.F3Table[i].IsZero()) << i;
    }
    EXPECT_TRUE(s.YMin.IsZero());
    EXPECT_TRUE(s.YMax.IsZero());
  }
}

TEST(SampleTables, ZeroDecayMakesEveryExponentB) {
  PlotSession s = RunValues(R(0), R(10), R(1), R(0), R(0), R(1));
  BuildSampleTables(s);
  // g is Exp(0) = 1 at every sample, so f1 is Sin(x) itself and f2 is Cos(x).
  for (int i = 1; i <= SampleCount; ++i) {
    ASSERT_EQ(s.F1Table[i], Sin(s.XTable[i])) << i;
    ASSERT_EQ(s.F2Table[i], Cos(s.XTable[i])) << i;
  }
}

// Exp fails once |x| exceeds about 88.03: at sample 177 (x about 88.44) for both signs of a. The
// fault is Exp's, at -a*x+b, and names the abscissa.
TEST(SampleTables, ExponentOutOfRangeStopsAtItsSample) {
  for (int decay : {1, -1}) {
    PlotSession s = RunValues(R(0), R(100), R(1), R(decay), R(0), R(1));
    const std::optional<SampleFault> fault = FailureOf(s);
    ASSERT_TRUE(fault.has_value()) << decay;
    EXPECT_EQ(fault->Kind(), RealFaultKind::kOverflow);
    EXPECT_EQ(fault->Operation(), RealOperation::kExp);
    EXPECT_EQ(fault->Formula(), SampleFormula::kExponent);
    EXPECT_EQ(fault->First(), -R(decay) * s.XTable[177]) << "exp's argument, -a*x+b with b 0";
    EXPECT_EQ(fault->X(), s.XTable[177]);
    EXPECT_NEAR(s.XTable[177].ToDouble(), 88.44, 0.01) << decay;
    EXPECT_TRUE(s.XTable[178].IsZero()) << "sample 178 was never reached";
  }
  // b 40 over -50 .. 50: the argument of Exp is 90 at the first sample.
  PlotSession first = RunValues(R(-50), R(50), R(1), R(1), R(40), R(1));
  const std::optional<SampleFault> fault = FailureOf(first);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->First(), R(90));
  EXPECT_EQ(fault->X(), R(-50));
}

TEST(ValueRange, OneSignedTablesStillIncludeZero) {
  // Over 0.1 .. 0.2 with c 1, a 0: f1 = sin x and f2 = cos x are positive, so YMin is F3Table[1].
  PlotSession s = RunValues(R(1) / R(10), R(2) / R(10), R(1), R(0), R(0), R(1));
  s = Computed(s);
  EXPECT_TRUE(s.YMin.IsZero());
  EXPECT_EQ(s.YMax, s.F2Table[1]);
  // With A -1 every value of f1 and f2 is negative, so YMax is 0.
  PlotSession n = Computed(RunValues(R(1) / R(10), R(2) / R(10), R(-1), R(0), R(0), R(1)));
  EXPECT_TRUE(n.YMax.IsZero());
  EXPECT_EQ(n.YMin, n.F2Table[1]);
}

}  // namespace
}  // namespace dampplot
