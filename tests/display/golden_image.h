// Reference pictures of whole screens, stored as small indexed PNG files under golden/.
//
// A picture that no longer matches is written beside the test binary as <name>.actual.png.
// After a deliberate change to a screen, regenerate the references with
//   DAMPPLOT_REGENERATE_GOLDEN=1 <build>/tests/display/display_tests --gtest_filter='Golden*'
// look at them, and commit them with the change.
#pragma once

#include <string>

#include "platform/graphics/framebuffer.h"

namespace dampplot {

// Adds a test failure, naming the first differing pixel, when `frame` differs from the
// reference picture `name`; writes the reference instead when regeneration is asked for.
void ExpectMatchesGolden(const Framebuffer& frame, const std::string& name);
// The same, but never writes the reference: for tests that meet a picture another test owns.
void ExpectSameAsGolden(const Framebuffer& frame, const std::string& name);

}  // namespace dampplot
