/*
 * Checks that a prefaulted block comes zeroed, has the size asked for and can be written at both
 * ends. An object made in such memory must get its constructor arguments and be destroyed exactly
 * once, when its holder leaves scope.
 */
#include "platform/memory/prefaulted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace dampplot {
namespace {

TEST(PrefaultedMemory, IsZeroedAndWritableToItsLastByte) {
  // 300001 is no multiple of 4096, so the last byte written there lies in a partly filled
  // 4096-byte unit.
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{300001}}) {
    const PrefaultedMemory memory(bytes);
    ASSERT_NE(memory.Data(), nullptr);
    ASSERT_EQ(memory.Size(), bytes);
    const std::span<std::uint8_t> span(static_cast<std::uint8_t*>(memory.Data()), bytes);
    EXPECT_TRUE(std::all_of(span.begin(), span.end(), [](std::uint8_t b) { return b == 0; }));
    span.front() = 1;
    span.back() = 2;
    EXPECT_EQ(span.back(), 2);
  }
}

// Counts its constructions and destructions, and keeps what it was made with.
struct Counted {
  static inline int made = 0;
  static inline int destroyed = 0;
  Counted(int a, std::string b) : first(a), second(std::move(b)) { ++made; }
  ~Counted() { ++destroyed; }
  // With copying deleted and no move declared, every Counted passes through the counting
  // constructor.
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int first;
  std::string second;
};

TEST(Prefaulted, MakesTheObjectWithItsArgumentsAndDestroysItOnce) {
  // The counters are static and outlive a run of the test, so a repeat in the same process has to
  // start from zero.
  Counted::made = Counted::destroyed = 0;
  {
    const Prefaulted<Counted> counted(7, std::string(100, 'x'));
    EXPECT_EQ(counted->first, 7);
    EXPECT_EQ((*counted).second, std::string(100, 'x'));
    EXPECT_EQ(Counted::made, 1);
    EXPECT_EQ(Counted::destroyed, 0);
  }
  EXPECT_EQ(Counted::destroyed, 1);
}

}  // namespace
}  // namespace dampplot
