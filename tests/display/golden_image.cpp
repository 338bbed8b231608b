/*
 * Checks a drawn screen against a stored PNG, which is read into a second framebuffer and compared
 * whole. Only a mismatch leads to the pixel scan for the failure text and to a picture of the
 * drawn screen. When regeneration is asked for, ExpectMatchesGolden overwrites the reference and
 * compares nothing, so it fails only if the write fails.
 */
#include "tests/display/golden_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>

#include "devices/png/png_image.h"
#include "tests/support/png_reading.h"

namespace dampplot {
namespace {

// Only a deliberate run rewrites the references; an ordinary test run never does.
bool RegenerationAsked() {
  // Only the exact text 1 counts; unset, empty or a word such as true keeps the comparison. Null
  // is tested first because a string_view cannot be built from it.
  const char* value = std::getenv("DAMPPLOT_REGENERATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(DAMPPLOT_TEST_DATA) / "golden" / (name + ".png");
}

std::string Differences(const Framebuffer& actual, const Framebuffer& expected) {
  long count = 0;
  std::ostringstream first;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (actual.At(x, y) == expected.At(x, y)) continue;
      // The scan goes down the rows and left to right, so the post-increment lets only the
      // topmost, then leftmost, difference write its text while the count goes on.
      if (count++ == 0) {
        first << "first at (" << x << ", " << y << "): colour " << int{actual.At(x, y)}
              << ", expected " << int{expected.At(x, y)};
      }
    }
  }
  std::ostringstream out;
  out << count << " pixels differ; " << first.str();
  return out.str();
}

}  // namespace

void ExpectMatchesGolden(const Framebuffer& frame, const std::string& name) {
  if (!RegenerationAsked()) {
    ExpectSameAsGolden(frame, name);
    return;
  }
  const std::filesystem::path golden = GoldenPath(name);
  std::string error;
  ASSERT_TRUE(WritePng(frame, 1, golden.string(), &error)) << golden << ": " << error;
  std::cout << "regenerated " << golden.string() << "\n";
}

void ExpectSameAsGolden(const Framebuffer& frame, const std::string& name) {
  const std::filesystem::path golden = GoldenPath(name);
  std::string error;
  auto expected = std::make_unique<Framebuffer>();
  // A reference that cannot be read is a failure and returns here, before there is anything to
  // compare.
  ASSERT_TRUE(ReadFramebufferPng(golden.string(), *expected, &error))
      << golden << ": " << error << " (DAMPPLOT_REGENERATE_GOLDEN=1 writes it)";
  if (frame == *expected) return;

  const std::filesystem::path actual_path =
      std::filesystem::path(DAMPPLOT_TEST_OUTPUT) / (name + ".actual.png");
  WritePng(frame, 1, actual_path.string());
  ADD_FAILURE() << "the screen differs from " << golden << ": " << Differences(frame, *expected)
                << "; the screen drawn is in " << actual_path;
}

}  // namespace dampplot
