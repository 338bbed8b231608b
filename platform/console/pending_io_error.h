// The I/O error a console read leaves pending (a typed value that is not a number, the input
// ended): the console's writes and line reads then do nothing, and CheckIo, which follows every
// console statement, turns it into the run-time error.
#pragma once

#include <string>
#include <utility>

#include "base/run_stop.h"

namespace dampplot {

class PendingIoError {
 public:
  // Left pending, with the reason its RunError will tell.
  void Set(int code, std::string reason = {}) {
    code_ = code;
    reason_ = std::move(reason);
  }
  // The error pending, 0 when none is.
  int Code() const { return code_; }
  // If an I/O error is pending, throws RunError with it and its reason (and clears it).
  void CheckIo() {
    if (code_ == 0) return;
    const int code = std::exchange(code_, 0);
    throw RunError(code, std::exchange(reason_, {}));
  }

 private:
  int code_ = 0;
  std::string reason_;
};

}  // namespace dampplot
