// The ways a run ends before its last step. Each one is an exception caught once, at the
// program's entry, which writes what the user must see and turns it into the exit status.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace dampplot {

// The codes of the run-time errors, and the status of the break stop. 200, 205 and 207 are the
// codes the phase runner gives the number type's faults (numerics/real_fault.h).
inline constexpr int kInvalidNumericFormat = 106;  // I/O error: not a number, or input ended
inline constexpr int kDivisionByZeroError = 200;
inline constexpr int kOverflowError = 205;
inline constexpr int kRangeCheckError = 207;  // a truncation outside the 32-bit range
inline constexpr int kBreakStatus = 255;
// A fault outside these ways of ending (memory exhausted, say): one line, and this status.
inline constexpr int kInternalFaultStatus = 70;

// A run-time error of the console: the pending I/O error (106) that CheckIo throws, with the
// reason it was left with. The phase runner writes "Runtime error NNN at <phase>." and ends with
// status NNN; then, on standard error, the reason.
class RunError : public std::exception {
 public:
  explicit RunError(int code, std::string reason = {}) : code_(code), reason_(std::move(reason)) {}
  int Code() const noexcept { return code_; }
  // Without the program's name or a line end; empty when nothing more than the code is known.
  const std::string& Reason() const noexcept { return reason_; }
  const char* what() const noexcept override { return "run-time error"; }

 private:
  int code_;
  std::string reason_;
};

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
