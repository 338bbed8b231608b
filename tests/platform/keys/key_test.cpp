// A window's text, as the keys of the key queue.
#include "platform/keys/key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dampplot {
namespace {

TEST(CharacterKeys, EachCharacterOfATextIsOneKey) {
  const struct {
    std::string text;
    std::vector<std::string> keys;
  } cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"aż€𝄞", {"a", "ż", "€", "𝄞"}},
      // A continuation byte without a lead, and a lead byte with nothing after it, stand alone.
      {"\x80"
       "a\xC5",
       {"\x80", "a", "\xC5"}},
      {"\xE2\x82"
       "a",
       {"\xE2\x82", "a"}},
      {"\xC5\xBC\xBC", {"ż", "\xBC"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    for (const Key& key : CharacterKeys(c.text)) {
      EXPECT_TRUE(key.HasCharacter());
      texts.push_back(key.text);
    }
    EXPECT_EQ(texts, c.keys) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace dampplot
