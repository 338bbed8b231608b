// The parameters of control sequences, as keys and answers carry them.
#include "platform/keys/csi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dampplot {
namespace {

constexpr int kEmpty = -1;  // stands for a field left empty in the table below

TEST(CsiParameters, FieldsMarkersAndEmptyFields) {
  const struct {
    std::string bytes;
    char marker;
    std::vector<int> fields;
  } cases[] = {
      {"", '\0', {kEmpty}},
      {"5", '\0', {5}},
      {"1;5", '\0', {1, 5}},
      {";5", '\0', {kEmpty, 5}},
      {"1;", '\0', {1, kEmpty}},
      {";;", '\0', {kEmpty, kEmpty, kEmpty}},
      {"4;520;660", '\0', {4, 520, 660}},
      {"?63;1;2;4", '?', {63, 1, 2, 4}},
      {"<0;12;5", '<', {0, 12, 5}},
      {">", '>', {kEmpty}},
      {"007", '\0', {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::optional<CsiParameters> parameters = ParseCsiParameters(c.bytes);
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(parameters->private_marker, c.marker);
    std::vector<int> fields;
    for (const std::optional<int>& field : parameters->fields)
      fields.push_back(field.value_or(kEmpty));
    EXPECT_EQ(fields, c.fields);
  }
}

TEST(CsiParameters, AFieldThatIsNoNumberSpoilsTheWhole) {
  const char* const cases[] = {
      "1:2",          // a sub-parameter
      "1 ",           // an intermediate byte
      "1?2",          // a marker after the start
      "??1",          // two markers
      "x",            // not a parameter byte at all
      "99999999999",  // too large for a number
      "1;2;-",
  };
  for (const char* bytes : cases) {
    EXPECT_FALSE(ParseCsiParameters(bytes).has_value()) << bytes;
  }
}

TEST(CsiParameters, NumbersWithDefaultsOrAllGiven) {
  const std::optional<CsiParameters> key = ParseCsiParameters(";5");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->NumberOr(0, 1), 1) << "an empty field takes the default";
  EXPECT_EQ(key->NumberOr(1, 1), 5);
  EXPECT_EQ(key->NumberOr(2, 1), 1) << "so does a field that is not there";
  EXPECT_FALSE(key->AllNumbers().has_value());

  const std::optional<CsiParameters> answer = ParseCsiParameters("6;13;6");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->AllNumbers(), (std::vector<int>{6, 13, 6}));
}

}  // namespace
}  // namespace dampplot
