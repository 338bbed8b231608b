// Calls into a library that may block outside the program's own waits (the window system's,
// whose server may be stopped): the interrupt key must still end the run while one does not
// return. Such a call is marked here; the console's terminal, which alone can end the run from
// its signal handler, watches the marks through this hook while it is the console.
#pragma once

namespace dampplot {

class OutsideCallWatch {
 public:
  // A marked call begins, or ends; calls nest.
  virtual void CallBegan() = 0;
  virtual void CallEnded() = 0;

 protected:
  ~OutsideCallWatch() = default;
};

namespace outside_call {

// The one watch of the process, or nullptr while nothing watches: the libraries' callers mark
// their calls without knowing who watches them, or whether anything does.
inline OutsideCallWatch*& Watch() {
  static OutsideCallWatch* watch = nullptr;
  return watch;
}

}  // namespace outside_call

// Marks one call while it lives.
class OutsideCall {
 public:
  OutsideCall() : watch_(outside_call::Watch()) {
    if (watch_ != nullptr) watch_->CallBegan();
  }
  ~OutsideCall() {
    if (watch_ != nullptr) watch_->CallEnded();
  }
  OutsideCall(const OutsideCall&) = delete;
  OutsideCall& operator=(const OutsideCall&) = delete;

 private:
  OutsideCallWatch* watch_;
};

}  // namespace dampplot
