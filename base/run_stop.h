// The ways a run ends before its last step. Each one is an exception caught once, at the
// program's entry, which writes what the user must see and turns it into the exit status.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace dampplot {

// The codes of the run-time errors, and the status of the break stop.
inline constexpr int kInvalidNumericFormat = 106;  // I/O error: not a number, or input ended
inline constexpr int kDivisionByZeroError = 200;
inline constexpr int kOverflowError = 205;
inline constexpr int kRangeCheckError = 207;  // a truncation outside the 32-bit range
inline constexpr int kBreakStatus = 255;
// A fault outside these ways of ending (memory exhausted, say): one line, and this status.
inline constexpr int kInternalFaultStatus = 70;

// A run-time error: a failing Real operation (200, 205, 207) or a pending I/O error (106).
// The entry writes "Runtime error NNN at <phase>." and ends with status NNN; then, on standard
// error, the reason: why it failed, in plain words, as told where the failure was met. The
// operation that fails gives the reason it can tell ("division by zero"); a caller that knows
// what the operands stand for replaces it with one that says so ("the interval's start and end
// are equal").
class RunError : public std::exception {
 public:
  explicit RunError(int code, std::string reason = {}) : code_(code), reason_(std::move(reason)) {}
  int Code() const noexcept { return code_; }
  // Without the program's name or a line end; empty when nothing more than the code is known.
  const std::string& Reason() const noexcept { return reason_; }
  void SetReason(std::string reason) { reason_ = std::move(reason); }
  const char* what() const noexcept override { return "run-time error"; }

 private:
  int code_;
  std::string reason_;
};

// Runs `operation` and gives its result; a run-time error out of it is told with the reason
// `explain(error)` gives, or with its own where that is empty.
template <typename Operation, typename Explain>
decltype(auto) Explained(Operation&& operation, Explain&& explain) {
  try {
    return operation();
  } catch (RunError& error) {
    std::string reason = explain(std::as_const(error));
    if (!reason.empty()) error.SetReason(std::move(reason));
    throw;
  }
}

// Halt(status): the run ends with this status and nothing more is written. The break stop is a
// Halt(255) thrown after the console has written its caret and C.
class Halt : public std::exception {
 public:
  explicit Halt(int status) noexcept : status_(status) {}
  int Status() const noexcept { return status_; }
  const char* what() const noexcept override { return "halt"; }

 private:
  int status_;
};

}  // namespace dampplot
