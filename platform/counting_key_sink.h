// Passes a window's input on and counts it, so a wait knows whether the window gave anything.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/key_sink.h"

namespace dampplot {

class CountingKeySink final : public KeySink {
 public:
  explicit CountingKeySink(KeySink& target) : target_(target) {}

  void PushKey(std::uint8_t code) override {
    ++count_;
    target_.PushKey(code);
  }
  void RequestBreak() override {
    ++count_;
    target_.RequestBreak();
  }
  [[noreturn]] void BreakNow() override {
    target_.BreakNow();
    std::abort();  // not reached: the target throws
  }

  int Count() const { return count_; }

 private:
  KeySink& target_;
  int count_ = 0;
};

}  // namespace dampplot
