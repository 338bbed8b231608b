// The splash: the curtain sweep that uncovers the caption, the prompt, the key and the return to
// text mode.
#include <gtest/gtest.h>

#include <map>

#include "display/screens.h"
#include "tests/display/display_bench.h"
#include "tests/display/screen_regions.h"
#include "texts/product_texts.h"

namespace dampplot {
namespace {

using namespace expected_colors;  // NOLINT(google-build-using-namespace)

const Box kCaption = TextBox(104, 220, SplashCaption, 4);
const Box kPrompt = TextBox(270, 400, kSplashPrompt);

bool IsSweepColumn(const DirtyRect& r) {
  return r.x0 == r.x1 && r.y0 == 0 && r.y1 == kScreenHeight - 1;
}

TEST(Splash, CaptionAndPromptFitTheScreenAsLaidOut) {
  EXPECT_EQ(SplashCaption.size(), 14u);
  EXPECT_EQ(kCaption.x1, 551);
  EXPECT_EQ(kCaption.y1, 251);
  EXPECT_EQ(kPrompt.x1, 373);
  EXPECT_EQ(kPrompt.y1, 407);
}

TEST(Splash, SweepsEveryColumnLeftToRightOnce) {
  DisplayBench bench(" ");
  bench.EnterGraphicsMode();
  PlotSession session;
  ShowSplash(session, bench.platform);

  std::vector<int> columns;
  for (const DisplayEvent& e : bench.events) {
    if (e.kind == DisplayEvent::Kind::kDrawn && IsSweepColumn(e.changed)) {
      columns.push_back(e.changed.x0);
    }
  }
  ASSERT_EQ(columns.size(), 640u);
  for (int k = 0; k < 640; ++k) ASSERT_EQ(columns[static_cast<std::size_t>(k)], k);
  for (const DisplayEvent& e : bench.events) {
    EXPECT_NE(e.kind, DisplayEvent::Kind::kPause) << "the sweep has no pause";
  }
}

// The picture right after the curtain's line for column k, before the caption is drawn again.
TEST(Splash, CaptionShowsOnlyWhereTheCurtainHasPassed) {
  DisplayBench bench(" ");
  bench.EnterGraphicsMode();
  std::map<int, Framebuffer> at_column;
  bench.screen.on_drawn = [&](const Framebuffer& frame, const DirtyRect& r) {
    if (IsSweepColumn(r) && (r.x0 == 103 || r.x0 == 300 || r.x0 == 552)) at_column[r.x0] = frame;
  };
  PlotSession session;
  ShowSplash(session, bench.platform);
  ASSERT_EQ(at_column.size(), 3u);

  for (const auto& [column, frame] : at_column) {
    const int k = column;
    SCOPED_TRACE("curtain at column " + std::to_string(k));
    // Left of the curtain: white, except the black glyphs drawn after the earlier columns.
    const auto left = FindPixels(frame, {0, 0, k, kScreenHeight - 1}, [&](int x, int y, int c) {
      const bool caption_glyph = c == kBlack && x < k && kCaption.Contains(x, y);
      return c != kWhite && !caption_glyph;
    });
    EXPECT_TRUE(left.empty()) << left.front();
    if (k + 1 < kScreenWidth) {
      const auto right = FindPixels(frame, {k + 1, 0, kScreenWidth - 1, kScreenHeight - 1},
                                    [](int, int, int c) { return c != kBlack; });
      EXPECT_TRUE(right.empty()) << right.front();
    }
  }
  // At column 103 the caption is still wholly hidden (checked above); then it shows bit by bit,
  // and once the curtain has passed x 551 it is whole: as on the final screen.
  const auto glyphs_left_of = [&](int k) {
    return CountColour(at_column.at(k), {kCaption.x0, kCaption.y0, k - 1, kCaption.y1}, kBlack);
  };
  ASSERT_EQ(bench.screen.at_close.size(), 1u);
  const int whole = CountColour(bench.screen.at_close[0], kCaption, kBlack);
  EXPECT_GT(glyphs_left_of(300), 0);
  EXPECT_LT(glyphs_left_of(300), whole);
  EXPECT_EQ(glyphs_left_of(552), whole);
}

TEST(Splash, WaitsForAKeyOnTheWhiteScreenWithCaptionAndPrompt) {
  DisplayBench bench(" ");
  bench.EnterGraphicsMode();
  PlotSession session;
  ShowSplash(session, bench.platform);

  EXPECT_FALSE(bench.graph.InGraphicsMode());
  ASSERT_EQ(bench.screen.closes, 1);
  ASSERT_EQ(bench.screen.at_close.size(), 1u);
  const Framebuffer& frame = bench.screen.at_close.back();
  const auto stray = FindPixels(frame, kWholeScreen, [](int x, int y, int c) {
    if (c == kWhite) return false;
    if (c == kBlack) return !kCaption.Contains(x, y);
    if (c == kRed) return !kPrompt.Contains(x, y);
    return true;
  });
  EXPECT_TRUE(stray.empty()) << stray.front();
  // Every character of the caption has glyph pixels in its 32 x 32 cell.
  for (int i = 0; i < 14; ++i) {
    const Box cell{104 + 32 * i, 220, 104 + 32 * i + 31, 251};
    EXPECT_GT(CountColour(frame, cell, kBlack), 0) << "caption cell " << i;
  }
  EXPECT_GT(CountColour(frame, kPrompt, kRed), 0);
  EXPECT_EQ(frame.At(639, 0), kWhite) << "the last column is swept too";
  EXPECT_EQ(frame.At(639, 479), kWhite);
}

// The splash takes one key code; the rest stays for the next key wait.
TEST(Splash, ConsumesExactlyOneKeyCode) {
  {
    DisplayBench bench("ab");
    bench.EnterGraphicsMode();
    PlotSession session;
    ShowSplash(session, bench.platform);
    EXPECT_EQ(bench.console.ReadKey(), 'b');
  }
  {
    // Cursor up: a key without a character, 0 then its scan code.
    DisplayBench bench("\x1b[A", MemoryConsoleIo::InputKind::kTyped);
    bench.EnterGraphicsMode();
    PlotSession session;
    ShowSplash(session, bench.platform);
    EXPECT_EQ(bench.console.ReadKey(), 72);
  }
}

}  // namespace
}  // namespace dampplot
