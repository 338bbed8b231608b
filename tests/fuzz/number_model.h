// The number syntax of the dialogue, read independently of the program: what one collected
// token must give. Where rounding makes the answer depend on the last bit (a value at the very
// edge of the range) or the rules leave it open, the model says so rather than guess.
#pragma once

#include <string_view>

namespace dampplot::fuzz {

// (2 - 2^-39) * 2^126 and 2^-128.
extern const double kLargestReal;
extern const double kSmallestReal;
// Every step of reading rounds to 40 bits; fewer than a hundred steps stay far inside this.
inline constexpr double kReadTolerance = 1e-9;

struct ExpectedNumber {
  enum Kind { kNumber, kNotANumber, kEitherWay } kind = kNotANumber;
  double value = 0;  // kNumber: the decimal value, correctly rounded to double
};

// One collected token: not empty, no character of code 32 or less, at most 64 characters.
ExpectedNumber ExpectNumber(std::string_view token);

// Whether `got` is the value expected of a number, within the rounding of reading it.
bool CloseEnough(double got, double expected);

inline bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace dampplot::fuzz
