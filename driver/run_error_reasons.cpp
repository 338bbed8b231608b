/*
 * Gives a fault two independent outcomes: a numeric code taken from its kind alone, and a sentence
 * for the user. The sentence is chosen by the fault's dynamic type: faults of the sample tables
 * are told by formula and x, faults of the plot by position, and the rest by the bare operation.
 * The first two fall back on the bare wording when they have nothing more exact to say. The
 * console's errors arrive with their reason already made, for typed values by NotANumberReason.
 */
#include "driver/run_error_reasons.h"

#include "base/shown_text.h"
#include "display/plot_fault.h"
#include "platform/console/console.h"
#include "session/sample_fault.h"

namespace dampplot {
namespace {

std::string GrewPastLargest(std::string_view what) {
  return std::string(what) + " grew past the number type's largest (about 1.7E+38)";
}

// Starts with a space because it is appended straight after a finished phrase.
std::string At(Real x) {
  return " at x = " + ShortRealText(x);
}

// The number type's own words: what the operation met.
std::string OperationReason(const RealFault& fault) {
  switch (fault.Kind()) {
    case RealFaultKind::kDivisionByZero:
      return "a division by zero";
    case RealFaultKind::kOverflow:
      // An overflow in exp has its argument as first operand, so the text can show it; other
      // overflows are told without their operands.
      if (fault.Operation() == RealOperation::kExp) {
        return "exp(" + ShortRealText(fault.First()) +
               ") is past the number type's range: its argument must lie within about -88.03 to "
               "88.03";
      }
      return GrewPastLargest("a value");
    case RealFaultKind::kOutOfRange:
      return ShortRealText(fault.First()) + " lies outside the 32-bit whole numbers";
  }
  // Reached only by a kind outside the enumerators; the text is not empty, so PhaseRunner still
  // writes a reason line.
  return "a fault of the number type";
}

// The tables overflow only; each overflow is told by the formula it passed the largest in.
std::string SampleReason(const SampleFault& fault) {
  // The formula phrases below all speak of values grown too large, so they would be untrue for
  // another kind.
  if (fault.Kind() != RealFaultKind::kOverflow) return OperationReason(fault);
  const Real x = fault.X();
  switch (fault.Formula()) {
    case SampleFormula::kStep:
      return GrewPastLargest("the interval's length");
    case SampleFormula::kCX:
      return GrewPastLargest("c*x") + At(x);
    case SampleFormula::kExponent:
      // Two operations share this formula. With a = -10, b = 0 and x = 10 the sum is 100, which is
      // representable but past 88.03, so exp fails and the sum is shown; otherwise the sum itself
      // overflowed.
      if (fault.Operation() == RealOperation::kExp) {
        return "-a*x+b is " + ShortRealText(fault.First()) + At(x) +
               ", too far from 0 for exp (about 88.03 either way)";
      }
      return GrewPastLargest("-a*x+b") + At(x);
    case SampleFormula::kF1:
      return GrewPastLargest("f1") + At(x);
    case SampleFormula::kF2:
      return GrewPastLargest("f2") + At(x);
    case SampleFormula::kNextX:
      return GrewPastLargest("x") + At(x);
    case SampleFormula::kF3:
      return GrewPastLargest("f3, the running integral,") + At(x);
  }
  return OperationReason(fault);
}

// A division by zero in the plot is an interval of no length or a range of no height; the
// vertical axis can also fall beyond 32 bits. Overflows keep the number type's words.
std::string PlotReason(const PlotFault& fault) {
  const bool across_the_interval =
      fault.Position() == PlotPosition::kVerticalAxisX || fault.Position() == PlotPosition::kMapX;
  if (fault.Kind() == RealFaultKind::kDivisionByZero) {
    return across_the_interval ? "the interval's start and end are equal"
                               : "f1 and f2 are 0 at every sample (is A or c 0?)";
  }
  // Out of range at another position keeps the number type's words, since the first operand is a
  // pixel of the axis here alone.
  if (fault.Kind() == RealFaultKind::kOutOfRange &&
      fault.Position() == PlotPosition::kVerticalAxisX) {
    return "the vertical axis (x = 0) falls at pixel " + ShortRealText(fault.First()) +
           ", too large to make a whole number of pixels (the interval is narrow for its distance "
           "from 0)";
  }
  return OperationReason(fault);
}

}  // namespace

// PhaseRunner::Run returns this code, and RunProgram passes it on as the run's status.
int RunErrorCode(const RealFault& fault) {
  switch (fault.Kind()) {
    case RealFaultKind::kDivisionByZero:
      return kDivisionByZeroError;
    case RealFaultKind::kOverflow:
      return kOverflowError;
    case RealFaultKind::kOutOfRange:
      return kRangeCheckError;
  }
  return kOverflowError;
}

std::string RealFaultReason(const RealFault& fault) {
  // The casts need the original object: PhaseRunner catches by reference, whereas a fault copied
  // as a plain RealFault would lose its derived type and with it the exact reason.
  if (const auto* sample = dynamic_cast<const SampleFault*>(&fault)) return SampleReason(*sample);
  if (const auto* plot = dynamic_cast<const PlotFault*>(&fault)) return PlotReason(*plot);
  return OperationReason(fault);
}

std::string IoErrorReason(const RunError& error) {
  // The dialogue is the one reader of lines: input that ended there left values unread.
  if (error.Reason() == kInputEndedReason)
    return "the input ended before the six values were given";
  // An empty reason passes through, and PhaseRunner::Report then leaves out the reason line.
  return error.Reason();
}

std::string NotANumberReason(std::string_view text, RealTextFault fault) {
  const std::string quoted = "'" + Shown(text) + "'";
  switch (fault) {
    // ReadReal returns the value before asking for a reason in this case; it is listed to complete
    // the switch.
    case RealTextFault::kNone:
      break;
    case RealTextFault::kNotANumber:
      return quoted + " is not a number (numbers are written as 2, -0.5 or 1.5E-3)";
    case RealTextFault::kDecimalComma:
      return quoted + " is not a number: the decimal mark is a point";
    case RealTextFault::kExponentOutOfRange:
      return quoted + " is out of range: the exponent after E lies from -63 to 63";
    case RealTextFault::kTooLarge:
      return quoted + " is out of range: numbers go up to about 1.7E+38";
    // The value itself may be small: 1 followed by a point and 39 zeros equals 1, but its digits
    // read as a whole number make 1E+39.
    case RealTextFault::kTooManyDigits:
      return quoted + " is out of range: its digits, without the point, pass about 1.7E+38";
    case RealTextFault::kTooManyDecimals:
      return quoted + " is out of range: too many digits after the point for its exponent";
  }
  return quoted + " is a number";
}

}  // namespace dampplot
