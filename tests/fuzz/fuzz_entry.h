// The libFuzzer entry point around one invariant check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Defines the function libFuzzer calls with each input. The bytes reach `check` as a view without
// a copy, valid only during the call. A non-empty answer is printed first, then abort makes
// libFuzzer report a crash. The function's name is fixed, so a fuzzer binary can expand this once.
#define DAMPPLOT_FUZZ_TARGET(check)                                                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {              \
    const std::string broken = check(std::string_view(reinterpret_cast<const char*>(data), size)); \
    if (!broken.empty()) {                                                                         \
      std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());                              \
      std::abort();                                                                                \
    }                                                                                              \
    return 0;                                                                                      \
  }
