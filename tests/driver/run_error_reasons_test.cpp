// The reason lines of the run-time errors: the words the user gets for each way a run stops.
#include "driver/run_error_reasons.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numerics/real_fault.h"
#include "numerics/real_text.h"
#include "tests/support/real_test_support.h"

namespace dampplot {
namespace {

using testing::Exactly;
using testing::Largest;

// A fault of the number type that no caller places tells what the operation met, with the value
// that failed where there is one, and ends the run with the code of its kind.
TEST(RealFaultReason, TheNumberTypesOwnWords) {
  const struct {
    const char* name;
    std::function<Real()> operation;
    int code;
    std::string reason;
  } cases[] = {
      {"1 / 0", [] { return Exactly(1) / Real(); }, 200, "a division by zero"},
      {"largest + largest", [] { return Largest() + Largest(); }, 205,
       "a value grew past the number type's largest (about 1.7E+38)"},
      {"largest * 2", [] { return Largest() * Exactly(2); }, 205,
       "a value grew past the number type's largest (about 1.7E+38)"},
      {"Trunc(2147483648)", [] { return Exactly(Trunc(Exactly(2147483648.0))); }, 207,
       "2147483648 lies outside the 32-bit whole numbers"},
      {"Trunc(-1e10)", [] { return Exactly(Trunc(Exactly(-1e10))); }, 207,
       "-10000000000 lies outside the 32-bit whole numbers"},
      {"Exp(-100)", [] { return Exp(Exactly(-100)); }, 205,
       "exp(-100) is past the number type's range: its argument must lie within about -88.03 to "
       "88.03"},
  };
  for (const auto& c : cases) {
    try {
      c.operation();
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const RealFault& fault) {
      EXPECT_EQ(RunErrorCode(fault), c.code) << c.name;
      EXPECT_EQ(RealFaultReason(fault), c.reason) << c.name;
    }
  }
}

// Why a text is not a number, and the words the user gets for it: a syntax the reading stops
// in, or a number the type cannot hold.
TEST(NotANumberReason, TellsWhyATextIsNotANumber) {
  const std::string forty_digits = "1." + std::string(39, '0');
  const struct {
    std::string text;
    RealTextFault fault;
    std::string reason;
  } cases[] = {
      {"1,5", RealTextFault::kDecimalComma, "'1,5' is not a number: the decimal mark is a point"},
      {",5", RealTextFault::kDecimalComma, "',5' is not a number: the decimal mark is a point"},
      {"1.5x", RealTextFault::kNotANumber,
       "'1.5x' is not a number (numbers are written as 2, -0.5 or 1.5E-3)"},
      {"5e", RealTextFault::kNotANumber,
       "'5e' is not a number (numbers are written as 2, "
       "-0.5 or 1.5E-3)"},
      {"-", RealTextFault::kNotANumber,
       "'-' is not a number (numbers are written as 2, -0.5 or "
       "1.5E-3)"},
      // A comma after a syntax error elsewhere is no decimal mark.
      {"1x,5", RealTextFault::kNotANumber,
       "'1x,5' is not a number (numbers are written as 2, "
       "-0.5 or 1.5E-3)"},
      {"5e64", RealTextFault::kExponentOutOfRange,
       "'5e64' is out of range: the exponent after E lies from -63 to 63"},
      {"5e-64", RealTextFault::kExponentOutOfRange,
       "'5e-64' is out of range: the exponent after E lies from -63 to 63"},
      {"1e39", RealTextFault::kTooLarge, "'1e39' is out of range: numbers go up to about 1.7E+38"},
      {"1.71e38", RealTextFault::kTooLarge,
       "'1.71e38' is out of range: numbers go up to about 1.7E+38"},
      {"0e39", RealTextFault::kTooLarge, "'0e39' is out of range: numbers go up to about 1.7E+38"},
      {forty_digits, RealTextFault::kTooManyDigits,
       "'" + forty_digits + "' is out of range: its digits, without the point, pass about 1.7E+38"},
      // The syntax is looked at before the digits' value.
      {forty_digits + "x", RealTextFault::kNotANumber,
       "'" + forty_digits + "x' is not a number (numbers are written as 2, -0.5 or 1.5E-3)"},
      {"0.000000000001e-63", RealTextFault::kTooManyDecimals,
       "'0.000000000001e-63' is out of range: too many digits after the point for its exponent"},
      // What was typed cannot drive the terminal: controls and broken UTF-8 are shown as '?'.
      {"5\x7F\xC2\x9B\xFF\xC3\xA9", RealTextFault::kNotANumber,
       "'5????\xC3\xA9' is not a number (numbers are written as 2, -0.5 or 1.5E-3)"},
  };
  for (const auto& c : cases) {
    const RealTextResult read = ReadRealText(c.text);
    EXPECT_FALSE(read.ok) << c.text;
    EXPECT_EQ(read.fault, c.fault) << c.text;
    EXPECT_EQ(NotANumberReason(c.text, read.fault), c.reason);
    EXPECT_EQ(IsOutOfRange(c.fault), c.reason.find("out of range") != std::string::npos) << c.text;
  }
  EXPECT_EQ(ReadRealText("1e-45").fault, RealTextFault::kNone);  // too small is 0, no fault
}

}  // namespace
}  // namespace dampplot
