#include "numerics/real_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/real_test_support.h"

namespace dampplot {
namespace {

using testing::Exactly;
using testing::Largest;
using testing::RealOf;
using testing::Show;
using testing::Smallest;

Real Read(std::string_view text) {
  const auto value = ParseRealToken(text);
  if (!value) throw std::logic_error("not a number: " + std::string(text));
  return *value;
}

TEST(FormatReal, TableOfValues) {
  const std::vector<std::pair<Real, std::string>> cases = {
      {Real(), " 0.0000000000E+00"},
      {Exactly(1), " 1.0000000000E+00"},
      {Exactly(-2.5), "-2.5000000000E+00"},
      {Read("123456.789"), " 1.2345678900E+05"},
      {Read("1E-10"), " 1.0000000000E-10"},
      {Real::FromInt(1) / Real::FromInt(3), " 3.3333333333E-01"},
      {Largest(), " 1.7014118346E+38"},
      {Smallest(), " 2.9387358771E-39"},
      {Read("9.99999999995"), " 1.0000000000E+01"},
      {Exactly(-7), "-7.0000000000E+00"},
      {Exactly(0.5), " 5.0000000000E-01"},
      {-Largest(), "-1.7014118346E+38"},
      {-Smallest(), "-2.9387358771E-39"},
      {Read("1e38"), " 1.0000000000E+38"},
      {Exactly(std::ldexp(1.0, -127)), " 5.8774717541E-39"},
      {Real::FromInt(-2) / Real::FromInt(3), "-6.6666666667E-01"},
      {Exactly(1024), " 1.0240000000E+03"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(FormatReal(value), expected) << Show(value);
  }
}

// The decimal exponent is estimated from the binary one; for every binary exponent, at both ends
// of its binade, the text must be well formed and read back to the value within 11 digits.
TEST(FormatReal, EveryBinaryExponentGivesAWellFormedText) {
  std::mt19937_64 rng(7);
  for (int exponent = 1; exponent <= 255; ++exponent) {
    for (std::uint64_t fraction :
         {std::uint64_t{0}, (std::uint64_t{1} << 39) - 1, rng() & ((std::uint64_t{1} << 39) - 1)}) {
      const Real value =
          RealOf((std::uint64_t{1} << 39) | fraction, exponent - 129 - 39, (fraction & 1) != 0);
      const std::string text = FormatReal(value);
      ASSERT_EQ(text.size(), 17u) << text;
      EXPECT_EQ(text[0], value.IsNegative() ? '-' : ' ') << text;
      EXPECT_TRUE(text[1] >= '1' && text[1] <= '9') << text;
      EXPECT_EQ(text[2], '.') << text;
      for (int i = 3; i <= 12; ++i) EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
      EXPECT_EQ(text.substr(13, 1), "E") << text;
      EXPECT_TRUE(text[14] == '+' || text[14] == '-') << text;
      const double shown = std::strtod(text.c_str(), nullptr);
      EXPECT_NEAR(shown / value.ToDouble(), 1.0, 1e-10) << text;
    }
  }
}

struct ReadCase {
  const char* text;
  std::optional<Real> value;  // nothing: not a number (the result is 0)
  std::size_t consumed;
};

TEST(ReadRealText, Syntax) {
  const std::string zeros64(64, '0');
  const std::string zeros63(63, '0');
  const std::vector<ReadCase> cases = {
      {"", Real(), 0},
      {"   \t\r\n", Real(), 6},
      {"  -5", Exactly(-5.0), 4},
      {"5 x", Exactly(5.0), 1},
      {"5\tx", Exactly(5.0), 1},
      {"\n\n  7\n", Exactly(7.0), 5},
      {"+12", Exactly(12.0), 3},
      {".", Real(), 1},
      {"-.", Real(), 2},
      {"5.", Exactly(5.0), 2},
      {".5", Exactly(0.5), 2},
      {"-0.25", Exactly(-0.25), 5},
      {"007", Exactly(7.0), 3},
      {"2e3", Exactly(2000.0), 3},
      {"2E+3", Exactly(2000.0), 4},
      {"1e$A", Real::FromInt(10000000000), 4},
      {"1E$a", Real::FromInt(10000000000), 4},
      {"1e$00000000000A", Real::FromInt(10000000000), 15},        // leading zeros are not bits
      {"1e$FFFFFFFF", Real::FromInt(1) / Real::FromInt(10), 11},  // -1 in 32 bits
      {"4e-$A", Real::FromInt(4) / Real::FromInt(10000000000), 5},
      {"1e00000000000000000000000000005", Exactly(1e5), 31},  // a decimal exponent by its value
      {"5e-63", Real(), 5},
      {"1e-45", Real(), 5},
      {"0e38", Real(), 4},
      {"0e-63", Real(), 5},
      {"+", std::nullopt, 1},
      {"-", std::nullopt, 1},
      {"1,5", std::nullopt, 3},
      {"1.5x", std::nullopt, 4},
      {"5e+x", std::nullopt, 4},
      {"5e", std::nullopt, 2},
      {"5e+", std::nullopt, 3},
      {"5e$", std::nullopt, 3},
      {"5e$G", std::nullopt, 4},
      {"e5", std::nullopt, 2},
      {"1.2.3", std::nullopt, 5},
      {"--5", std::nullopt, 3},
      {"5e64", std::nullopt, 4},
      {"5e-64", std::nullopt, 5},
      {"5e63", std::nullopt, 4},
      {"1e39", std::nullopt, 4},
      {"0e39", std::nullopt, 4},
      {"0e-39", Real(), 5},
      {"1.71e38", std::nullopt, 7},
      {"1e$100000000", std::nullopt, 12},  // 33 bits
      {"1e$40", std::nullopt, 5},          // 64
      {"1e99999999999999999999", std::nullopt, 22},
      {"5\xE9", std::nullopt, 2},  // codes above 127 belong to the token
      {"\x1A"
       "5",
       Real(), 0},  // the end-of-input character ends the read, unread
      {"  \x1A 5", Real(), 2},
  };
  for (const auto& c : cases) {
    const RealTextResult r = ReadRealText(c.text);
    EXPECT_EQ(r.ok, c.value.has_value()) << c.text;
    EXPECT_EQ(r.consumed, c.consumed) << c.text;
    EXPECT_EQ(Show(r.value), Show(c.value.value_or(Real()))) << c.text;
  }
}

TEST(ReadRealText, NegativeHexExponents) {
  // "$FFFFFFFF" is -1 as a 32-bit number; with "-" it is +1.
  EXPECT_EQ(Show(Read("1e-$FFFFFFFF")), Show(Exactly(10)));
  EXPECT_EQ(Show(Read("5e$FFFFFFFF")), Show(Exactly(5) / Exactly(10)));
  EXPECT_EQ(Show(Read("1e$FFFFFFC1")), Show(Read("1e-63")));  // -63
  EXPECT_FALSE(ParseRealToken("1e$FFFFFFC0"));                // -64
  EXPECT_FALSE(ParseRealToken("1e-$80000000"));               // 2^31 after the sign
}

TEST(ReadRealText, TheLongestTokenIsSixtyFourCharacters) {
  const RealTextResult zeros64 = ReadRealText(std::string(64, '0') + "5");
  EXPECT_TRUE(zeros64.ok);
  EXPECT_EQ(zeros64.consumed, 64u);
  EXPECT_TRUE(zeros64.value.IsZero());
  const RealTextResult zeros63 = ReadRealText(std::string(63, '0') + "5");
  EXPECT_TRUE(zeros63.ok);
  EXPECT_EQ(zeros63.consumed, 64u);
  EXPECT_EQ(Show(zeros63.value), Show(Exactly(5)));
  // The rest of a long token is read as the next number.
  const std::string text = "  " + std::string(64, '1') + "23 ";
  const RealTextResult first = ReadRealText(text);
  EXPECT_FALSE(first.ok);  // 64 ones overflow
  EXPECT_EQ(first.consumed, 66u);
  const RealTextResult second = ReadRealText(std::string_view(text).substr(first.consumed));
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(Show(second.value), Show(Exactly(23)));
}

TEST(ReadRealText, DigitsAndScalingRoundAtEveryStep) {
  const Real ten = Real::FromInt(10);
  auto power = [&](int n) {  // the table entry 10^(4 (n div 4)) is exact up to 10^16
    Real p = Real::FromInt(1);
    for (int i = 0; i < n; ++i) p = p * ten;
    return p;
  };
  // The digit string overflows although the number is small.
  EXPECT_FALSE(ParseRealToken("1." + std::string(39, '0')));
  EXPECT_EQ(Show(Read("1." + std::string(11, '0'))), Show(Exactly(1)));
  // 10^38 accumulated digit by digit is not the 10^38 of the scaling.
  EXPECT_EQ(Show(Read("1." + std::string(38, '0'))), Show(Exactly(1 + std::ldexp(1.0, -39))));
  EXPECT_EQ(Show(Read("0.1")), Show(Exactly(1) / ten));
  EXPECT_EQ(Show(Read("-2.5e-3")), Show(-(Exactly(25) / power(4))));
  EXPECT_EQ(Show(Read("1e12")), Show(power(12)));
  // The scale -37 lies below -36: the digits are divided by 10^36 first, then by 10.
  const Real p36 = Read("1e36");
  EXPECT_EQ(Show(Read("3e-37")), Show((Exactly(3) / p36) / ten));
  EXPECT_EQ(Show(Read("3e-36")), Show(Exactly(3) / p36));
  EXPECT_EQ(Show(Read("1.5e-63")), Show((Exactly(15) / p36) / Read("1e28")));
  EXPECT_TRUE(Read("1e-39").IsZero());  // below 2^-128
  EXPECT_EQ(Show(Read("3e-39")), Show((Exactly(3) / p36) / Read("1e3")));
  // Digits accumulate as v * 10 + d, each step rounded.
  Real v;
  for (char c : std::string("12345678901234567890")) v = v * ten + Real::FromInt(c - '0');
  EXPECT_EQ(Show(Read("12345678901234567890")), Show(v));
  EXPECT_EQ(Show(Read("1234567890.1234567890")), Show(v / (power(8) * ten * ten)));
}

TEST(ReadRealText, PowersOfTenComeFromTheTableOfTenThousands) {
  // 10^38 is the Real nearest 10^36, times 10 twice with rounding; 10^37 similarly.
  const Real p36 = Read("1e36");
  // 10^36 = 0xC097CE7BC9.07... * 2^80: down.
  EXPECT_EQ(Show(p36), Show(RealOf(0xC097CE7BC9, 80)));
  EXPECT_EQ(Show(Read("1e38")), Show(p36 * Real::FromInt(10) * Real::FromInt(10)));
  EXPECT_EQ(Show(Read("1e37")), Show(p36 * Real::FromInt(10)));
  // Below -36 the scale starts with a division by 10^36.
  EXPECT_EQ(Show(Read("1e-38")), Show((Real::FromInt(1) / p36) / Real::FromInt(100)));
  EXPECT_EQ(Show(Read("1e-36")), Show(Real::FromInt(1) / p36));
}

}  // namespace
}  // namespace dampplot
