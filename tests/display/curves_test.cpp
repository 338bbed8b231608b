// The three curves: where their vertices land, their colours and order, and the pause before
// every stroke.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/plot_fault.h"
#include "display/plot_geometry.h"
#include "display/screens.h"
#include "tests/display/display_bench.h"
#include "tests/display/screen_regions.h"
#include "tests/display/sessions.h"

namespace dampplot {
namespace {

using namespace expected_colors;  // NOLINT(google-build-using-namespace)

struct Vertex {
  int x, y;
  friend bool operator==(const Vertex&, const Vertex&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Vertex& v) {
    return out << "(" << v.x << ", " << v.y << ")";
  }
};

struct Stroke {
  Vertex to;
  int color;
};

// The strokes of the log, checking that each one directly follows a pause of its own.
std::vector<Stroke> StrokesEachAfterAPause(const std::vector<DisplayEvent>& events) {
  std::vector<Stroke> strokes;
  bool paused = false;
  for (const DisplayEvent& e : events) {
    if (e.kind == DisplayEvent::Kind::kPause) {
      EXPECT_FALSE(paused) << "two pauses without a stroke between them";
      paused = true;
    } else {
      EXPECT_TRUE(paused) << "stroke " << strokes.size() << " without a pause before it";
      paused = false;
      strokes.push_back({{e.pen_x, e.pen_y}, e.color});
    }
  }
  EXPECT_FALSE(paused) << "a pause after the last stroke";
  return strokes;
}

// The interval 0 to 199 sampled at the whole numbers, the range -1 to 3: f1 zigzags from YMax
// down to YMin and back, f2 the other way round, f3 is 0 throughout.
PlotSession Zigzag() {
  PlotSession s = FramedSession(R(0), R(199), R(-1), R(3));
  for (int i = 1; i <= SampleCount; ++i) {
    s.XTable[i] = R(i - 1);
    s.F1Table[i] = i % 2 == 1 ? s.YMax : s.YMin;
    s.F2Table[i] = i % 2 == 1 ? s.YMin : s.YMax;
  }
  return s;
}

PlotSession ReversedZigzag() {
  PlotSession s = Zigzag();
  s.IntervalStart = R(199);
  s.IntervalEnd = R(0);
  for (int i = 1; i <= SampleCount; ++i) s.XTable[i] = R(SampleCount - i);
  return s;
}

PlotSession ZigzagFallingShort() {
  PlotSession s = Zigzag();
  s.XTable[SampleCount] = Ratio(199 * 1024 - 1, 1024);  // just below IntervalEnd
  return s;
}

TEST(Curves, MappingOfSamplesOntoThePlotArea) {
  const struct {
    PlotSession session;
    Real value;
    int x_or_y;
    bool is_x;
  } cases[] = {
      {Zigzag(), R(1), 142, true},  // 460 / 199 = 2.31
      {Zigzag(), R(199), 600, true},
      {Zigzag(), Ratio(199 * 1024 - 1, 1024), 599, true},
      {ReversedZigzag(), R(199), 140, true},
      {ReversedZigzag(), R(0), 600, true},
      {Zigzag(), R(3), 20, false},
      {Zigzag(), R(-1), 420, false},
      {Zigzag(), R(0), 320, false},
      {FramedSession(R(0), R(1), R(-1), R(2)), R(0), 286, false},  // the axis lies at 287
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.is_x ? "MapX(" : "MapY(") + std::to_string(c.value.ToDouble()) +
                 ")");
    EXPECT_EQ(c.is_x ? MapX(c.session, c.value) : MapY(c.session, c.value), c.x_or_y);
  }
  EXPECT_EQ(HorizontalAxisY(FramedSession(R(0), R(1), R(-1), R(2))), 287);
}

TEST(Curves, EachCurveIs199StrokesEachAfterItsPause) {
  const struct {
    const char* what;
    PlotSession session;
    int last_x;
  } cases[] = {
      {"upwards, last abscissa on the end", Zigzag(), 600},
      {"upwards, last abscissa short of the end", ZigzagFallingShort(), 599},
      {"reversed interval", ReversedZigzag(), 600},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    auto bench = std::make_unique<DisplayBench>();
    bench->EnterGraphicsMode();
    std::unique_ptr<Framebuffer> after_green;
    bench->io.on_wait = [&] {
      bench->events.push_back({DisplayEvent::Kind::kPause, {}});
      if (bench->io.Waits().size() == 200) {
        after_green = std::make_unique<Framebuffer>(bench->graph.Pixels());
      }
    };
    DrawCurves(c.session, bench->platform);

    ASSERT_EQ(bench->io.Waits().size(), 597u);
    for (double ms : bench->io.Waits()) ASSERT_DOUBLE_EQ(ms, CurveStepDelay);
    const std::vector<Stroke> strokes = StrokesEachAfterAPause(bench->events);
    ASSERT_EQ(strokes.size(), 597u);

    const int colors[] = {kGreen, kRed, kYellow};
    for (int curve = 0; curve < 3; ++curve) {
      SCOPED_TRACE("curve " + std::to_string(curve + 1));
      const Stroke* s = &strokes[static_cast<std::size_t>(curve) * 199];
      EXPECT_EQ(s[0].to.x, 142) << "the second vertex";
      EXPECT_EQ(s[198].to.x, c.last_x) << "the last vertex";
      for (int k = 0; k < 199; ++k) {
        ASSERT_EQ(s[k].color, colors[curve]) << "stroke " << k;
        if (k > 0) {
          ASSERT_GT(s[k].to.x, s[k - 1].to.x) << "stroke " << k;
        }
        // Vertex k + 2 is sample k + 2: odd samples hold YMax for f1, YMin for f2.
        const int sample = k + 2;
        const int expected_y = curve == 2 ? 320 : ((sample % 2 == 1) == (curve == 0) ? 20 : 420);
        ASSERT_EQ(s[k].to.y, expected_y) << "stroke " << k;
      }
    }
    EXPECT_EQ(bench->graph.GetColor(), kYellow);
    EXPECT_EQ((Vertex{bench->graph.GetX(), bench->graph.GetY()}), (Vertex{c.last_x, 320}));

    // The first vertex takes the left edge without mapping: the green curve leaves (140, 20).
    ASSERT_NE(after_green, nullptr);
    EXPECT_EQ(after_green->At(140, 20), kGreen);
    EXPECT_EQ(after_green->At(140, 420), kBlack);
    EXPECT_EQ(after_green->At(c.last_x, 420), kGreen);
    EXPECT_EQ(after_green->At(c.last_x, 20), kBlack);
  }
}

// Later curves cover earlier ones and the axes; the curve of 0 lies one row above the axis
// when the axis position is truncated toward zero.
TEST(Curves, DrawnOverTheAxesInTheirRows) {
  PlotSession s = FramedSession(R(0), R(10), R(-1), R(2));
  s.Step = R(10) / R(199);
  Real x;
  for (int i = 1; i <= SampleCount; ++i) {
    s.XTable[i] = x;
    x = x + s.Step;
    s.F1Table[i] = s.YMax;
    s.F2Table[i] = s.YMin;
  }
  auto bench = std::make_unique<DisplayBench>();
  bench->EnterGraphicsMode();
  DrawPlotScreen(s, bench->platform);
  DrawCurves(s, bench->platform);
  const Framebuffer& frame = bench->graph.Pixels();
  const int last_x = MapX(s, s.XTable[SampleCount]);
  ASSERT_TRUE(last_x == 599 || last_x == 600) << last_x;

  EXPECT_EQ(CountColour(frame, {140, 20, last_x, 20}, kGreen), last_x - 140 + 1);
  EXPECT_EQ(CountColour(frame, {140, 420, last_x, 420}, kRed), last_x - 140 + 1);
  EXPECT_EQ(CountColour(frame, {140, 286, last_x, 286}, kYellow), last_x - 140 + 1);
  // The vertical axis shows between the curves, the horizontal one right under the yellow.
  EXPECT_EQ(CountColour(frame, {140, 21, 140, 285}, kWhite), 285 - 21 + 1);
  EXPECT_EQ(CountColour(frame, {140, 287, 600, 287}, kWhite), 461);
}

// With equal ends above 0, the plot screen is drawn; the first abscissa mapped divides by zero.
TEST(Curves, EqualEndsStopAfterTheGreenCurvesFirstPause) {
  PlotSession s = Computed(R(5), R(5), R(2), Ratio(1, 2), R(0), R(3));
  ASSERT_LT(s.YMin, s.YMax);
  auto bench = std::make_unique<DisplayBench>();
  bench->EnterGraphicsMode();
  DrawPlotScreen(s, bench->platform);
  const Framebuffer before = bench->graph.Pixels();
  bench->events.clear();

  try {
    DrawCurves(s, bench->platform);
    ADD_FAILURE() << "DrawCurves returned";
  } catch (const PlotFault& fault) {
    EXPECT_EQ(fault.Kind(), RealFaultKind::kDivisionByZero);
    EXPECT_EQ(fault.Position(), PlotPosition::kMapX);
  }
  ASSERT_EQ(bench->events.size(), 1u);
  EXPECT_EQ(bench->events[0].kind, DisplayEvent::Kind::kPause);
  EXPECT_TRUE(bench->graph.Pixels() == before) << "nothing drawn";
  EXPECT_EQ(bench->graph.GetColor(), kGreen);
  EXPECT_EQ(bench->graph.GetX(), 140) << "the pen stands on the first vertex";
  EXPECT_EQ(bench->graph.GetY(), MapY(s, s.F1Table[1]));
}

}  // namespace
}  // namespace dampplot
