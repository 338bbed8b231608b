// The arithmetic against an exact model written from the rules alone: a value is
// significand * 2^scale, and a result is the rational N / D * 2^scale, rounded by its remainder.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "numerics/real.h"
#include "numerics/real_fault.h"
#include "tests/support/real_test_support.h"

namespace dampplot {
namespace {

__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kPairs = 200'000;  // the sanitizers slow every operation tenfold and more
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kPairs = 200'000;
#else
constexpr int kPairs = 1'000'000;
#endif
#else
constexpr int kPairs = 1'000'000;
#endif

struct Value {  // (-1)^negative * significand * 2^scale; significand 0 is zero
  bool negative = false;
  std::uint64_t significand = 0;
  int scale = 0;
};

struct Outcome {
  std::optional<RealFaultKind> fault;
  Real::Bytes6 bytes{};
  bool tie = false;  // the model's exact result lay halfway between two Reals
  // The fault named another operation or other operands than those given.
  bool misnamed = false;
  bool Same(const Outcome& other) const {
    return fault == other.fault && bytes == other.bytes && misnamed == other.misnamed;
  }
};

Value Decode(const Real::Bytes6& b) {
  if (b[0] == 0) return {};
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = fraction * 256 + (i == 5 ? (b[5] & 0x7F) : b[i]);
  return {(b[5] & 0x80) != 0, fraction + (std::uint64_t{1} << 39), b[0] - 129 - 39};
}

int Length(Wide x) {
  int n = 0;
  while (x != 0) {
    x >>= 1;
    ++n;
  }
  return n;
}

// The Real nearest (-1)^negative * n / d * 2^scale, halfway away from zero.
Outcome Round(bool negative, Wide n, Wide d, int scale) {
  Outcome out;
  if (n == 0) return out;
  // 2^e <= n / d < 2^(e+1)
  int e = Length(n) - Length(d);
  const bool below = e >= 0 ? n < (d << e) : (n << -e) < d;
  if (below) --e;
  // q = floor(n / d * 2^(39 - e)), 40 bits, and whether the rest is a half or more.
  const int shift = 39 - e;
  const Wide num = shift >= 0 ? n << shift : n;
  const Wide den = shift >= 0 ? d : d << -shift;
  Wide q = num / den;
  const Wide rest = num - q * den;
  out.tie = 2 * rest == den;
  if (2 * rest >= den) ++q;
  int exponent = e + scale + 129;
  if (q == (Wide{1} << 40)) {
    q >>= 1;
    ++exponent;
  }
  if (exponent < 1) return out;
  if (exponent > 255) {
    out.fault = RealFaultKind::kOverflow;
    return out;
  }
  const auto fraction = static_cast<std::uint64_t>(q) - (std::uint64_t{1} << 39);
  out.bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) out.bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
  if (negative) out.bytes[5] |= 0x80;
  return out;
}

Outcome Same(const Real::Bytes6& b) {
  Outcome out;
  if (b[0] != 0) out.bytes = b;
  return out;
}

Outcome ModelAdd(const Real::Bytes6& ab, const Real::Bytes6& bb) {
  const Value a = Decode(ab);
  const Value b = Decode(bb);
  if (a.significand == 0) return Same(bb);
  if (b.significand == 0) return Same(ab);
  const bool a_larger = a.scale >= b.scale;
  const Value& larger = a_larger ? a : b;
  const Value& smaller = a_larger ? b : a;
  if (larger.scale - smaller.scale >= 41) return Same(a_larger ? ab : bb);
  // Count in units of 1/256 of the larger's last place; the smaller is cut toward zero.
  const int unit = larger.scale - 8;
  const SignedWide big = SignedWide{larger.significand} << 8;
  const int up = smaller.scale - unit;
  const SignedWide cut =
      up >= 0 ? SignedWide{smaller.significand} << up : SignedWide{smaller.significand >> -up};
  const SignedWide sum = (larger.negative ? -big : big) + (smaller.negative ? -cut : cut);
  if (sum == 0) return {};
  return Round(sum < 0, static_cast<Wide>(sum < 0 ? -sum : sum), 1, unit);
}

Outcome ModelMultiply(const Real::Bytes6& ab, const Real::Bytes6& bb) {
  const Value a = Decode(ab);
  const Value b = Decode(bb);
  if (a.significand == 0 || b.significand == 0) return {};
  return Round(a.negative != b.negative, Wide{a.significand} * b.significand, 1, a.scale + b.scale);
}

Outcome ModelDivide(const Real::Bytes6& ab, const Real::Bytes6& bb) {
  const Value a = Decode(ab);
  const Value b = Decode(bb);
  if (b.significand == 0) return {RealFaultKind::kDivisionByZero, {}};
  if (a.significand == 0) return {};
  return Round(a.negative != b.negative, a.significand, b.significand, a.scale - b.scale);
}

// The operation and operands a fault must name.
struct Named {
  RealOperation operation;
  Real first;
  Real second;
};

// op(a, b), whose fault must name `named`.
template <typename Op>
Outcome Measure(Op op, Real a, Real b, const Named& named) {
  try {
    return {std::nullopt, op(a, b).Bytes()};
  } catch (const RealFault& fault) {
    Outcome failed{fault.Kind(), {}};
    failed.misnamed = fault.Operation() != named.operation || !(fault.First() == named.first) ||
                      !(fault.Second() == named.second);
    return failed;
  }
}

// Operands weighted towards what the rules treat specially.
class OperandSource {
 public:
  std::uint8_t Exponent() {
    switch (Below(8)) {
      case 0:
        return static_cast<std::uint8_t>(1 + Below(4));  // bottom of the range
      case 1:
        return static_cast<std::uint8_t>(252 + Below(4));  // top of the range
      case 2:
        return static_cast<std::uint8_t>(120 + Below(20));
      default:
        return static_cast<std::uint8_t>(1 + Below(255));
    }
  }
  std::uint64_t Fraction() {
    const std::uint64_t bits = rng_() & ((std::uint64_t{1} << 39) - 1);
    switch (Below(6)) {
      case 0:
        return 0;
      case 1:
        return (std::uint64_t{1} << 39) - 1;
      case 2:
        return bits & ~((std::uint64_t{1} << (20 + Below(19))) - 1);  // few low bits: ties
      case 3:
        return bits & ((std::uint64_t{1} << Below(10)) - 1);  // near a power of two
      default:
        return bits;
    }
  }
  Real::Bytes6 Make(std::uint8_t exponent) {
    const std::uint64_t f = Fraction();
    Real::Bytes6 b{};
    b[0] = exponent;
    for (int i = 1; i <= 5; ++i) b[i] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
    if (Below(2) != 0) b[5] |= 0x80;
    return b;
  }
  Real::Bytes6 Any() { return Below(40) == 0 ? Real::Bytes6{} : Make(Exponent()); }
  // A second operand for a, chosen by which operation is tested.
  Real::Bytes6 PartnerForSum(const Real::Bytes6& a) {
    switch (Below(6)) {
      case 0: {  // the same magnitude or a neighbour of it, opposite sign: cancellation
        Real::Bytes6 b = a;
        b[5] ^= 0x80;
        if (Below(2) != 0) b[1] = static_cast<std::uint8_t>(b[1] ^ (1u << Below(8)));
        return b;
      }
      case 1:
        return Make(Shifted(a[0], Below(46)));  // exponent distances 0..45
      case 2:
        return Make(Shifted(a[0], 38 + Below(6)));
      default:
        return Any();
    }
  }
  Real::Bytes6 PartnerForProduct(const Real::Bytes6& a, bool divide) {
    if (Below(3) != 0) return Any();
    // Result exponents at and around both ends of the range.
    const int target =
        Below(2) != 0 ? static_cast<int>(Below(4)) - 1 : 254 + static_cast<int>(Below(4));
    const int e = divide ? a[0] - target + 129 : target + 129 - a[0];
    return Make(static_cast<std::uint8_t>(e < 1 ? 1 : e > 255 ? 255 : e));
  }

 private:
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  static std::uint8_t Shifted(std::uint8_t e, std::uint32_t down) {
    const int s = e - static_cast<int>(down);
    return static_cast<std::uint8_t>(s < 1 ? 1 : s);
  }
  std::mt19937_64 rng_{20240229};
};

std::string Text(const Real::Bytes6& b) {
  std::string s;
  for (auto byte : b) s += std::to_string(byte) + " ";
  return s;
}

TEST(RealModel, ArithmeticMatchesExactModelBitForBit) {
  OperandSource source;
  int mismatches = 0;
  std::string first;
  int failures = 0;
  int ties = 0;
  auto check = [&](const char* op, const Real::Bytes6& a, const Real::Bytes6& b, Outcome real,
                   Outcome model) {
    if (real.fault) ++failures;
    if (model.tie) ++ties;
    if (real.Same(model)) return;
    if (mismatches++ == 0) {
      first = std::string(op) + " a=" + Text(a) + "b=" + Text(b) + "real=" + Text(real.bytes) +
              testing::FaultName(real.fault) + (real.misnamed ? " misnamed" : "") +
              " model=" + Text(model.bytes) + testing::FaultName(model.fault);
    }
  };
  for (int i = 0; i < kPairs; ++i) {
    const Real::Bytes6 a = source.Any();
    const Real::Bytes6 s = source.PartnerForSum(a);
    const Real x = Real::FromBytes(a);
    const Real y = Real::FromBytes(s);
    check("+", a, s, Measure(std::plus<>(), x, y, {RealOperation::kAdd, x, y}), ModelAdd(a, s));
    Real::Bytes6 negated = s;
    if (negated[0] != 0) negated[5] ^= 0x80;
    // a - b fails as the sum a + (-b).
    check("-", a, s, Measure(std::minus<>(), x, y, {RealOperation::kAdd, x, -y}),
          ModelAdd(a, negated));
    const Real::Bytes6 m = source.PartnerForProduct(a, false);
    const Real p = Real::FromBytes(m);
    check("*", a, m, Measure(std::multiplies<>(), x, p, {RealOperation::kMultiply, x, p}),
          ModelMultiply(a, m));
    const Real::Bytes6 d = source.PartnerForProduct(a, true);
    const Real q = Real::FromBytes(d);
    check("/", a, d, Measure(std::divides<>(), x, q, {RealOperation::kDivide, x, q}),
          ModelDivide(a, d));
  }
  EXPECT_EQ(mismatches, 0) << "first: " << first;
  // The sample reaches halfway cases and failures, not only plain results.
  EXPECT_GT(ties, kPairs / 100);
  EXPECT_GT(failures, kPairs / 100);
}

}  // namespace
}  // namespace dampplot
