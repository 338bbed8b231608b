// Inputs the fuzzers found that once broke an invariant, pinned down one by one.
#include <gtest/gtest.h>

#include <string_view>

#include "numerics/real_text.h"

namespace dampplot {
namespace {

// Nothing collected (end of the text, or the end-of-input character before any number) reads
// as 0 and is not an error.
TEST(FuzzRegression, NothingCollectedReadsAsZeroWithoutError) {
  for (std::string_view text : {std::string_view(""), std::string_view("\n  \t"),
                                std::string_view("\x1a"
                                                 "5")}) {
    const RealTextResult read = ReadRealText(text);
    EXPECT_TRUE(read.ok) << "text of " << text.size() << " bytes";
    EXPECT_TRUE(read.value.IsZero());
  }
  const auto parsed = ParseRealToken("");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->IsZero());
}

}  // namespace
}  // namespace dampplot
