// The plot screen without its curves: border, axes with arrowheads and letters, frame, legend
// and value labels, and where the run stops when the range or the interval is degenerate.
#include <gtest/gtest.h>

#include <optional>

#include "display/plot_fault.h"
#include "display/plot_geometry.h"
#include "display/screens.h"
#include "tests/display/display_bench.h"
#include "tests/display/screen_regions.h"
#include "tests/display/sessions.h"
#include "texts/product_texts.h"

namespace dampplot {
namespace {

using namespace expected_colors;  // NOLINT(google-build-using-namespace)

// Rows 470 to 477, so the legend's 8-pixel cells end just above the border's bottom row, 479. The
// tests take the texts from kLegendTexts, so a box grows with its text.
const Box kLegendF1 = TextBox(10, 470, kLegendTexts[0]);
const Box kLegendF2 = TextBox(250, 470, kLegendTexts[1]);
const Box kLegendF3 = TextBox(390, 470, kLegendTexts[2]);
// Each label is 17 characters of 8 pixels, 136 in all: 3 to 138 stops one column short of the
// frame's left side, and 466 to 601 ends exactly under its right side.
const Box kLabels[] = {
    {3, 20, 138, 27}, {3, 410, 138, 417}, {140, 424, 275, 431}, {466, 424, 601, 431}};

// The cell runs from axis_x - 3 to axis_x + 4. For an axis at 140 that is 137 to 144, so the
// frame's side at 139 cuts through it.
Box UpArrowBox(int axis_x) {
  return TextBox(axis_x - 3, 20, "^");
}
Box YLetterBox(int axis_x) {
  return TextBox(axis_x + 2, 26, "Y");
}
// Columns 593 to 600 end on the plot's last column, and the rows run from axis_y - 3 to axis_y +
// 4.
Box RightArrowBox(int axis_y) {
  return TextBox(593, axis_y - 3, ">");
}
// Rows axis_y + 8 to axis_y + 15: the lowest white pixels that belong to the horizontal axis.
Box XLetterBox(int axis_y) {
  return TextBox(590, axis_y + 8, "X");
}

bool OnBorder(int x, int y) {
  return x == 0 || y == 0 || x == 639 || y == 479;
}
// The frame lies one pixel outside the plot area, which is x 140 to 600 and y 20 to 420.
bool OnFrame(int x, int y) {
  const bool sides = (x == 139 || x == 601) && y >= 19 && y <= 421;
  const bool ends = (y == 19 || y == 421) && x >= 139 && x <= 601;
  return sides || ends;
}

// The counts are the full side lengths, with each corner counted in both its row and its column,
// so one missing or overdrawn border pixel makes this false.
bool BorderIsWholeAndBlue(const Framebuffer& frame) {
  return CountColour(frame, {0, 0, 639, 0}, kBlue) == 640 &&
         CountColour(frame, {0, 479, 639, 479}, kBlue) == 640 &&
         CountColour(frame, {0, 0, 0, 479}, kBlue) == 480 &&
         CountColour(frame, {639, 0, 639, 479}, kBlue) == 480;
}

// Throws what DrawPlotScreen throws.
Framebuffer DrawnPlotScreen(PlotSession& session) {
  // The session is taken by reference because the drawing writes its four labels into it, and
  // callers read them afterwards. The picture is returned by value, since the bench ends with this
  // function.
  auto bench = std::make_unique<DisplayBench>();
  bench->EnterGraphicsMode();
  DrawPlotScreen(session, bench->platform);
  return bench->graph.Pixels();
}

// The interval's ends decide axis_x and the value range decides axis_y, so the two expectations
// are independent of each other.
struct AxisCase {
  Real start, end, y_min, y_max;
  std::optional<int> axis_x;  // none: no vertical axis is drawn
  int axis_y;
};

TEST(PlotScreen, AxisPositionsOnTheScreen) {
  const AxisCase cases[] = {
      {R(-1), R(1), R(-1), R(3), 370, 320},
      {R(0), R(10), R(-1), R(2), 140, 287},  // -133.33 truncates toward zero to -133
      {R(1), R(2), R(0), R(5), std::nullopt, 420},
      {R(-10), Ratio(-1, 2), R(-1), R(0), 624, 20},  // between the frame and the border
      {R(-10), R(-5), R(-1), R(3), 1060, 320},       // off the screen
      {R(-1), R(-7), R(-1), R(3), 63, 320},          // 140 added before the truncation
      {R(2), R(1), R(-1), R(3), std::nullopt, 320},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE("interval " + std::to_string(c.start.ToDouble()) + " to " +
                 std::to_string(c.end.ToDouble()) + ", range " +
                 std::to_string(c.y_min.ToDouble()) + " to " + std::to_string(c.y_max.ToDouble()));
    PlotSession session = FramedSession(c.start, c.end, c.y_min, c.y_max);
    // The geometry functions are checked against the written numbers first, then the drawing is
    // checked at those same numbers, so a failure shows which of the two moved.
    EXPECT_EQ(HorizontalAxisY(session), c.axis_y);
    if (c.axis_x) {
      EXPECT_EQ(VerticalAxisX(session), *c.axis_x);
    }
    const Framebuffer frame = DrawnPlotScreen(session);

    // The horizontal axis: its whole row inside the frame, and only that row.
    const int y = c.axis_y;
    // The count is 600 - 140 + 1. A vertical axis crossing the row is white too and does not lower
    // it.
    EXPECT_EQ(CountColour(frame, {140, y, 600, y}, kWhite), 461);
    EXPECT_EQ(frame.At(139, y), kBlue);
    EXPECT_EQ(frame.At(601, y), kBlue);
    EXPECT_GT(CountColour(frame, RightArrowBox(y), kWhite), 0);
    EXPECT_GT(CountColour(frame, XLetterBox(y), kWhite), 0);
    for (int beside : {y - 1, y + 1}) {
      // Beyond rows 20 and 420 lies the frame, not the plot, so an axis on the plot's edge has
      // only one neighbour to check.
      if (beside < 20 || beside > 420) continue;
      // Columns 150 to 580 keep clear of the Y beside an axis at 140 (142 to 149) and of the right
      // arrowhead and X, which start at 590.
      const auto extra =
          FindPixels(frame, {150, beside, 580, beside}, [&](int px, int py, int colour) {
            const bool letters = c.axis_x && (UpArrowBox(*c.axis_x).Contains(px, py) ||
                                              YLetterBox(*c.axis_x).Contains(px, py));
            return colour == kWhite && !letters && (!c.axis_x || px != *c.axis_x);
          });
      // front() is evaluated only when the expectation fails, that is, when the list holds a
      // pixel.
      EXPECT_TRUE(extra.empty()) << extra.front();
    }

    // An axis at 1060 has a position but no pixels, so it is checked like a missing one in the
    // else branch.
    if (c.axis_x && *c.axis_x >= 0 && *c.axis_x < kScreenWidth) {
      const int x = *c.axis_x;
      // Rows clear of the labels and the arrowheads.
      EXPECT_EQ(CountColour(frame, {x, 28, x, 409}, kWhite), 409 - 28 + 1);
      if (x > 138) {  // left of the frame the value labels are drawn over the axis' ends
        EXPECT_EQ(frame.At(x, 20), kWhite) << "the axis starts on the plot's top";
        EXPECT_EQ(frame.At(x, 420), kWhite) << "and ends on its bottom";
      }
      EXPECT_GT(CountColour(frame, UpArrowBox(x), kWhite), 1);
      EXPECT_GT(CountColour(frame, YLetterBox(x), kWhite), 0);
      for (int beside : {x - 1, x + 1}) {
        // The one white pixel allowed is where the horizontal axis crosses; rows 40 to 400 leave
        // out the arrowhead and the Y.
        EXPECT_LE(CountColour(frame, {beside, 40, beside, 400}, kWhite), 1) << "column " << beside;
      }
    } else {
      // Without a visible vertical axis, white may only reach from the right arrowhead's top row,
      // y - 3, to the X's bottom row, y + 15.
      const auto white_elsewhere = FindPixels(frame, kWholeScreen, [&](int, int py, int colour) {
        return colour == kWhite && (py < y - 3 || py > y + 15);
      });
      EXPECT_TRUE(white_elsewhere.empty()) << white_elsewhere.front();
    }
  }
}

// Every colour only where its line or text belongs, and every line and text present.
TEST(PlotScreen, LayoutOfTheTypicalRun) {
  PlotSession session = TypicalSession();
  const Framebuffer frame = DrawnPlotScreen(session);
  // The range is about -3.75006 to 6, so 400 * 3.75006 / 9.75006 = 153.85 truncates to 153, and
  // 420 - 153 = 267.
  const int axis_y = 267;

  // Returns true for a pixel whose colour has no business at its place. Black is the background
  // and may be anywhere; a colour without a case is stray everywhere.
  const auto stray = FindPixels(frame, kWholeScreen, [&](int x, int y, int c) {
    switch (c) {
      case kBlack:
        return false;
      case kBlue:
        return !OnBorder(x, y) && !OnFrame(x, y);
      case kWhite:
        return !(x == 140 && y >= 20 && y <= 420) && !(y == axis_y && x >= 140 && x <= 600) &&
               !UpArrowBox(140).Contains(x, y) && !YLetterBox(140).Contains(x, y) &&
               !RightArrowBox(axis_y).Contains(x, y) && !XLetterBox(axis_y).Contains(x, y);
      case kGreen:
        return !kLegendF1.Contains(x, y);
      case kRed:
        return !kLegendF2.Contains(x, y);
      case kYellow:
        return !kLegendF3.Contains(x, y);
      case kGrey:
        // Grey is accepted in any of the four boxes, so this cannot notice a missing label; the
        // counts per box below do that.
        for (const Box& label : kLabels) {
          if (label.Contains(x, y)) return false;
        }
        return true;
      default:
        return true;
    }
  });
  EXPECT_TRUE(stray.empty()) << stray.front();

  EXPECT_TRUE(BorderIsWholeAndBlue(frame));
  // The frame is drawn after the axes: its left side covers the arrowhead's left part.
  EXPECT_EQ(CountColour(frame, {139, 19, 139, 421}, kBlue), 403);
  EXPECT_EQ(CountColour(frame, {601, 19, 601, 421}, kBlue), 403);
  EXPECT_EQ(CountColour(frame, {139, 19, 601, 19}, kBlue), 463);
  EXPECT_EQ(CountColour(frame, {139, 421, 601, 421}, kBlue), 463);
  EXPECT_EQ(CountColour(frame, {140, 20, 140, 420}, kWhite), 401);
  EXPECT_EQ(CountColour(frame, {140, axis_y, 600, axis_y}, kWhite), 461);
  EXPECT_GT(CountColour(frame, kLegendF1, kGreen), 0);
  EXPECT_GT(CountColour(frame, kLegendF2, kRed), 0);
  EXPECT_GT(CountColour(frame, kLegendF3, kYellow), 0);
  for (const Box& label : kLabels) EXPECT_GT(CountColour(frame, label, kGrey), 0);
  // The last label's last character is a digit and reaches the frame's right side.
  EXPECT_GT(CountColour(frame, {594, 424, 601, 431}, kGrey), 0);
}

TEST(PlotScreen, FillsTheFourLabelsInTheSeventeenCharacterForm) {
  PlotSession session = TypicalSession();
  DrawnPlotScreen(session);
  EXPECT_EQ(session.YMaxLabel, " 6.0000000000E+00");
  // Only the leading digits are compared, because this minimum comes from the computed samples;
  // the size check covers the rest of the form: sign, digit, point, ten decimals and a
  // four-character exponent.
  EXPECT_EQ(session.YMinLabel.substr(0, 8), "-3.75006");
  EXPECT_EQ(session.YMinLabel.size(), 17u);
  EXPECT_EQ(session.IntervalStartLabel, " 0.0000000000E+00");
  EXPECT_EQ(session.IntervalEndLabel, " 1.0000000000E+01");
}

TEST(PlotScreen, LabelsAreDrawnWithoutAVerticalAxis) {
  // The interval starts above 0, which leaves out the vertical axis but must not leave out the
  // labels.
  PlotSession session = FramedSession(R(1), R(2), R(-1), R(3));
  const Framebuffer frame = DrawnPlotScreen(session);
  for (const Box& label : kLabels) EXPECT_GT(CountColour(frame, label, kGrey), 0);
  EXPECT_EQ(session.IntervalStartLabel, " 1.0000000000E+00");
}

struct FailureCase {
  const char* what;
  PlotSession session;
  RealFaultKind kind;
  PlotPosition position;      // the one being placed
  bool vertical_axis_at_140;  // drawn before the failure
};

// The run stops inside the drawing, with the part drawn so far left on the screen.
TEST(PlotScreen, DegenerateRangeOrIntervalStopsTheDrawing) {
  // The vertical axis is placed before the horizontal one. Equal range ends therefore fail with
  // the vertical axis already drawn, while a bad interval fails with only the border there. In the
  // last case 460 * 10000000 / 1 is 4.6e9, more than a 32-bit integer holds.
  const FailureCase cases[] = {
      {"Amplitude 0: all tables 0, YMax equals YMin",
       Computed(R(0), R(10), R(0), Ratio(1, 2), R(0), R(3)), RealFaultKind::kDivisionByZero,
       PlotPosition::kHorizontalAxisY, true},
      {"equal ends at 0", FramedSession(R(0), R(0), R(-1), R(3)), RealFaultKind::kDivisionByZero,
       PlotPosition::kVerticalAxisX, false},
      {"narrow interval far below 0", FramedSession(R(-10000000), R(-9999999), R(-1), R(3)),
       RealFaultKind::kOutOfRange, PlotPosition::kVerticalAxisX, false},
  };
  // Each case is copied because drawing may write to the session and the table is const.
  for (FailureCase c : cases) {
    SCOPED_TRACE(c.what);
    // Created outside the try block so that the picture outlives the exception and can be
    // examined.
    auto bench = std::make_unique<DisplayBench>();
    bench->EnterGraphicsMode();
    try {
      DrawPlotScreen(c.session, bench->platform);
      ADD_FAILURE() << "DrawPlotScreen returned";
    } catch (const PlotFault& fault) {
      EXPECT_EQ(fault.Kind(), c.kind);
      EXPECT_EQ(fault.Position(), c.position);
    }
    const Framebuffer& frame = bench->graph.Pixels();
    EXPECT_TRUE(BorderIsWholeAndBlue(frame));
    // Blue off the border is stray here, frame included, since the frame is drawn only after both
    // axes are placed.
    const auto rest = FindPixels(frame, kWholeScreen, [&](int x, int y, int colour) {
      if (colour == kBlack) return false;
      if (colour == kBlue) return !OnBorder(x, y);
      const bool axis = x == 140 && y >= 20 && y <= 420;
      const bool letters = UpArrowBox(140).Contains(x, y) || YLetterBox(140).Contains(x, y);
      return !(c.vertical_axis_at_140 && colour == kWhite && (axis || letters));
    });
    EXPECT_TRUE(rest.empty()) << rest.front();
    if (c.vertical_axis_at_140) {
      EXPECT_EQ(CountColour(frame, {140, 20, 140, 420}, kWhite), 401);
      EXPECT_GT(CountColour(frame, YLetterBox(140), kWhite), 0);
    }
    EXPECT_TRUE(c.session.YMaxLabel.empty()) << "no label was formed";
  }
}

}  // namespace
}  // namespace dampplot
