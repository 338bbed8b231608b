// The failure of a Real operation: what kind of failure, in which operation, on which operands.
// It holds no words; whoever reports it knows what the operands stand for.
#pragma once

#include <cstdint>
#include <exception>

#include "numerics/real.h"

namespace dampplot {

enum class RealFaultKind : std::uint8_t {
  kDivisionByZero,  // a / b with b zero, 0 / 0 too
  kOverflow,        // a result past the largest Real; Exp of an argument beyond about +-88.03
  kOutOfRange,      // Trunc of a value outside the signed 32-bit integers
};

// a - b is a + (-b), and fails as that sum.
enum class RealOperation : std::uint8_t { kAdd, kMultiply, kDivide, kTrunc, kExp };

// Thrown by the operation that fails, which does not return.
class RealFault : public std::exception {
 public:
  RealFault(RealFaultKind kind, RealOperation operation, Real first, Real second = Real()) noexcept
      : first_(first), second_(second), kind_(kind), operation_(operation) {}

  RealFaultKind Kind() const noexcept { return kind_; }
  RealOperation Operation() const noexcept { return operation_; }
  // The operands as the operation was given them: a and b of a + b, a * b and a / b; the argument
  // of Trunc and Exp is the first, and the second is zero.
  Real First() const noexcept { return first_; }
  Real Second() const noexcept { return second_; }

  const char* what() const noexcept override { return "Real fault"; }

 private:
  Real first_;
  Real second_;
  RealFaultKind kind_;
  RealOperation operation_;
};

}  // namespace dampplot
