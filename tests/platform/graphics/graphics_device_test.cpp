// The graphics device on a window-less screen: its state, its pixel rules and what it tells
// the screen.
#include "platform/graphics/graphics_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/run_stop.h"
#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/font8x8.h"

namespace dampplot {
namespace {

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// A screen that remembers what the device asked of it.
class RecordingScreen final : public Screen {
 public:
  // One entry for each Drawn call. The area may be empty while pixel_ops is not: redrawing a line
  // over itself changes nothing but still costs its points.
  struct Call {
    DirtyRect changed;
    long pixel_ops;
  };

  // When false, Open refuses before it records the title, so `opened` lists successful opens only.
  bool available = true;
  // How many drawing calls the screen stays open for; -1: all of them.
  int closes_after = -1;
  // Borrowed, not owned, and null for a screen without a window. A test sets it before InitGraph
  // and keeps the window alive as long as the device.
  ConsoleWindow* window = nullptr;
  std::vector<std::string> opened;
  int closed = 0;
  std::vector<Call> drawn;

  bool Open(const std::string& title) override {
    if (!available) return false;
    opened.push_back(title);
    return true;
  }
  void Close() override { ++closed; }
  // The call is recorded before the answer is worked out, so the call that finds the screen closed
  // is in `drawn` too. With closes_after = 2, calls one and two return true and the third returns
  // false. Clearing `drawn` also restarts this count.
  bool Drawn(const Framebuffer&, const DirtyRect& changed, long pixel_ops) override {
    drawn.push_back({changed, pixel_ops});
    return closes_after < 0 || static_cast<int>(drawn.size()) <= closes_after;
  }
  ConsoleWindow* Window() override { return window; }
};

// A window whose only event is one key press.
class OneKeyWindow final : public ConsoleWindow {
 public:
  int EventFd() const override { return -1; }
  // The first call hands the key over and sets given_; later calls return no events, so a key read
  // afterwards cannot be a second copy of this one.
  WindowEvents TakeEvents() override {
    WindowEvents events;
    if (given_) return events;
    given_ = true;
    events.keys.push_back(Key::Character("k"));
    return events;
  }
  void Flush() override {}

 private:
  bool given_ = false;
};

// Lit means any colour but 0. Pixels drawn in colour 0 do not show up here, so a test that draws
// in colour 0 has to compare framebuffers instead.
PointSet LitPixels(const Framebuffer& frame) {
  PointSet lit;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (frame.At(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// The pixels of a line by direct rounding, independent of the device's stepping: for every
// step along the longer axis, the nearest pixel across it, halves rounded toward the end
// point with the smaller coordinate along the longer axis.
PointSet ReferenceLine(long x1, long y1, long x2, long y2) {
  // At exactly 45 degrees either axis would do: with rise equal to run the rounding below gives
  // `across` equal to k, the same diagonal.
  const bool x_major = std::labs(x2 - x1) >= std::labs(y2 - y1);
  long a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
  long a2 = x_major ? x2 : y2, b2 = x_major ? y2 : x2;
  // Both coordinates are swapped together, so a line and its reverse are walked from the same end.
  // Without the swap, ties would fall on different pixels depending on the order of the end
  // points.
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const long run = a2 - a1;
  const long rise = std::labs(b2 - b1);
  // The rounding works on a rise that is never negative, because integer division truncates toward
  // zero and would round falling lines differently. The direction is put back afterwards.
  const long sign = b2 >= b1 ? 1 : -1;
  PointSet points;
  for (long k = 0; k <= run; ++k) {
    // Rounds rise * k / run to the nearest integer with halves going down. For (0,0) to (4,2), run
    // is 4 and rise 2: k = 1 gives (4 + 3) / 8 = 0, k = 2 gives 11 / 8 = 1, k = 3 gives 15 / 8 = 1
    // and k = 4 gives 19 / 8 = 2. A single point has run 0 and must not reach the division.
    const long across = run == 0 ? 0 : (2 * rise * k + run - 1) / (2 * run);
    const long a = a1 + k;
    const long b = b1 + sign * across;
    const long x = x_major ? a : b;
    const long y = x_major ? b : a;
    // Clipping comes last, on finished pixels, so the visible part is exactly that part of the
    // whole line. Cutting the end points to the screen first would change the slope and with it
    // the rounding.
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
      points.insert({static_cast<int>(x), static_cast<int>(y)});
    }
  }
  return points;
}

// Where `text` at size `n` puts its glyph pixels, clipped to the screen.
PointSet ReferenceText(int x, int y, const std::string& text, int n) {
  PointSet points;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const GlyphRows& glyph = Glyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // The highest bit of a row is its leftmost column.
        if ((glyph[row] & (0x80 >> col)) == 0) continue;
        for (int dy = 0; dy < n; ++dy) {
          for (int dx = 0; dx < n; ++dx) {
            // Each character advances by a cell of 8 * n pixels. At n = 4 and x = 104, the
            // character with index 3 starts at 104 + 3 * 32 = 200.
            const int px = x + static_cast<int>(i) * 8 * n + col * n + dx;
            const int py = y + row * n + dy;
            // There is no test for a negative px, because callers pass x from 0 up; text that
            // starts left of the screen is not drawn at all and has its own test. A negative y
            // only loses the rows above the screen.
            if (px < kScreenWidth && py >= 0 && py < kScreenHeight) points.insert({px, py});
          }
        }
      }
    }
  }
  return points;
}

class GraphicsDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { EnterGraphics(); }

  // Tests also call it in the middle of their body to get an empty picture between cases.
  // InitGraph clears the pixels even when graphics mode is already on, and then does not open the
  // screen again. A failed ASSERT here leaves only this helper, not the test that called it; after
  // a failure in SetUp, GoogleTest skips the test body.
  void EnterGraphics() {
    // InitGraph takes both as in-out arguments: the request to detect is replaced by the driver
    // and mode chosen, so they must be variables.
    std::int16_t driver = kDetectDriver;
    std::int16_t mode = 0;
    graph.InitGraph(driver, mode, "");
    ASSERT_EQ(graph.GraphResult(), 0);
    ASSERT_EQ(driver, kScreenDriver);
    ASSERT_EQ(mode, kScreenMode);
    // InitGraph itself reports the cleared screen as a drawing. Dropping that entry lets a test
    // count from its own first call.
    screen.drawn.clear();
  }

  // The order of these members matters: the console is built on io, and the device on the screen
  // and the console. Members are destroyed in reverse, so the device goes first, while everything
  // it refers to still exists.
  MemoryConsoleIo io{""};
  Console console{io};
  RecordingScreen screen;
  GraphicsDevice graph{screen, console};
};

TEST_F(GraphicsDeviceTest, InitGraphStartsOnABlackScreenWithTheDefaultState) {
  // Each setting is moved away from its default first; otherwise a device that reset nothing would
  // pass as well.
  graph.SetColor(4);
  graph.SetBkColor(1);
  graph.SetTextStyle(0, 0, 4);
  graph.MoveTo(100, 100);
  graph.LineTo(200, 200);
  graph.CloseGraph();
  // The title is set in text mode and reaches the screen at the next open. The first open, in
  // SetUp, had an empty title.
  graph.SetWindowTitle("second");
  EnterGraphics();

  EXPECT_TRUE(graph.InGraphicsMode());
  EXPECT_TRUE(LitPixels(graph.Pixels()).empty());
  EXPECT_EQ(graph.GetColor(), 15);
  EXPECT_EQ(graph.GetBkColor(), 0);
  EXPECT_EQ(graph.GetTextSize(), 1);
  EXPECT_EQ(graph.GetX(), 0);
  EXPECT_EQ(graph.GetY(), 0);
  EXPECT_EQ(graph.GetMaxX(), 639);
  EXPECT_EQ(graph.GetMaxY(), 479);
  EXPECT_EQ(screen.opened, (std::vector<std::string>{"", "second"}));
}

TEST_F(GraphicsDeviceTest, InitGraphShowsTheClearedScreenWhole) {
  graph.CloseGraph();
  std::int16_t driver = kDetectDriver;
  std::int16_t mode = 0;
  // Called directly, because EnterGraphics would throw away the very record that is checked here.
  // The count of one also shows that CloseGraph reported no drawing.
  graph.InitGraph(driver, mode, "");
  ASSERT_EQ(screen.drawn.size(), 1u);
  EXPECT_EQ(screen.drawn[0].changed, DirtyRect::Whole());
}

// A new InitGraph clears whatever the last screen drew, wherever it lay, from one corner to the
// other, over a screen that was cleared before.
TEST_F(GraphicsDeviceTest, InitGraphClearsEverythingDrawnBefore) {
  // The second round draws over a screen that InitGraph has already cleared once, so a clear that
  // works only the first time fails here.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    graph.SetColor(15);
    graph.Line(0, 0, 0, 0);
    graph.Line(639, 479, 639, 479);
    graph.SetColor(4);
    graph.Rectangle(300, 200, 310, 210);
    graph.SetTextStyle(0, 0, 4);
    // At size 4 the cell covers rows 460 to 491, so the letter is cut at the bottom edge and its
    // visible part ends on the last rows.
    graph.OutTextXY(600, 460, "W");
    ASSERT_FALSE(LitPixels(graph.Pixels()).empty());
    graph.CloseGraph();
    std::int16_t driver = kDetectDriver;
    std::int16_t mode = 0;
    graph.InitGraph(driver, mode, "");
    EXPECT_TRUE(LitPixels(graph.Pixels()).empty());
  }
}

TEST(GraphicsDeviceInit, FailsWithoutADisplayAndShowsNothing) {
  MemoryConsoleIo io{""};
  Console console{io};
  RecordingScreen screen;
  screen.available = false;
  GraphicsDevice graph{screen, console};
  std::int16_t driver = kDetectDriver;
  // An arbitrary value that shows whether a failed InitGraph wrote to its arguments; both must
  // come back as they went in.
  std::int16_t mode = 7;
  graph.InitGraph(driver, mode, "");

  EXPECT_EQ(graph.GraphResult(), kGraphNotDetected);
  EXPECT_EQ(graph.GraphResult(), 0) << "reading the result resets it";
  EXPECT_FALSE(graph.InGraphicsMode());
  EXPECT_EQ(driver, kDetectDriver);
  EXPECT_EQ(mode, 7);
  // Drawing in text mode only sets the error: neither the framebuffer nor the screen sees anything
  // of it.
  graph.Line(0, 0, 10, 10);
  EXPECT_EQ(graph.GraphResult(), kGraphNotInitialised);
  EXPECT_TRUE(LitPixels(graph.Pixels()).empty());
  EXPECT_TRUE(screen.drawn.empty());
  graph.CloseGraph();
  EXPECT_EQ(screen.closed, 0);
  EXPECT_TRUE(io.Output().empty());
}

// The screen is opened once for each InitGraph from text mode and closed once by CloseGraph. A
// run that ends in graphics mode leaves it open (the page's canvas goes on showing the picture).
TEST(GraphicsDeviceInit, OpensAndClosesItsScreenInPairs) {
  for (const bool close_graph : {true, false}) {
    SCOPED_TRACE(close_graph ? "closed" : "left in graphics mode");
    MemoryConsoleIo io{""};
    Console console{io};
    RecordingScreen screen;
    {
      // The inner block ends the device's life before the last check, so a Close made by its
      // destructor would be counted too.
      GraphicsDevice graph{screen, console};
      std::int16_t driver = kDetectDriver;
      std::int16_t mode = 0;
      graph.InitGraph(driver, mode, "");
      // By now driver and mode hold the values the first call chose, not the request to detect,
      // and those are accepted as well.
      graph.InitGraph(driver, mode, "");
      ASSERT_EQ(screen.opened.size(), 1u) << "already in graphics mode: not opened again";
      if (close_graph) {
        graph.CloseGraph();
        graph.CloseGraph();
        EXPECT_EQ(screen.closed, 1) << "already in text mode: not closed again";
        graph.InitGraph(driver, mode, "");
        EXPECT_EQ(screen.opened.size(), 2u) << "graphics mode entered anew";
        graph.CloseGraph();
      }
    }
    // Two when closed: one for each of the two times graphics mode was entered, with the repeated
    // CloseGraph adding none.
    EXPECT_EQ(screen.closed, close_graph ? 2 : 0);
  }
}

TEST(GraphicsDeviceInit, RefusesADriverOrModeItLacks) {
  MemoryConsoleIo io{""};
  Console console{io};
  RecordingScreen screen;
  GraphicsDevice graph{screen, console};
  // Two drivers the device does not have, then its own driver with a mode it does not have.
  const std::pair<std::int16_t, std::int16_t> refused[] = {
      {5, kScreenMode}, {-1, kScreenMode}, {kScreenDriver, 3}};
  // Bound by value: InitGraph needs variables it may write to, and the table is const.
  for (auto [driver, mode] : refused) {
    graph.InitGraph(driver, mode, "");
    EXPECT_EQ(graph.GraphResult(), kGraphInvalidDriver) << driver << " " << mode;
  }
  // The arguments are checked before the screen is touched, so a refused call opens nothing.
  EXPECT_TRUE(screen.opened.empty());

  std::int16_t driver = kScreenDriver;
  std::int16_t mode = kScreenMode;
  // A path that need not exist does no harm: the call succeeds just as with an empty one.
  graph.InitGraph(driver, mode, "C:\\somewhere");
  EXPECT_EQ(graph.GraphResult(), 0);
  EXPECT_TRUE(graph.InGraphicsMode());
}

TEST_F(GraphicsDeviceTest, GraphResultKeepsAnErrorUntilRead) {
  graph.SetColor(16);
  // A valid drawing between the error and the read must not wipe the error out; only GraphResult
  // does that.
  graph.Line(0, 0, 5, 0);
  EXPECT_EQ(graph.GraphResult(), kGraphInvalidValue);
  EXPECT_EQ(graph.GraphResult(), 0);
}

TEST_F(GraphicsDeviceTest, RefusesColoursAndTextStylesItLacks) {
  graph.SetColor(4);
  // The colours run from 0 to 15, so these are the nearest value on each side and one far above. A
  // refused colour leaves the one set before in force.
  for (const std::int16_t bad : {std::int16_t{16}, std::int16_t{-1}, std::int16_t{255}}) {
    graph.SetColor(bad);
    EXPECT_EQ(graph.GraphResult(), kGraphInvalidValue);
    graph.SetBkColor(bad);
    EXPECT_EQ(graph.GraphResult(), kGraphInvalidValue);
  }
  EXPECT_EQ(graph.GetColor(), 4);
  EXPECT_EQ(graph.GetBkColor(), 0);

  graph.SetTextStyle(0, 0, 4);
  // A refused style is refused as a whole: the size 2 passed along with the bad font or direction
  // is not taken, and 4 stays.
  graph.SetTextStyle(1, 0, 2);
  EXPECT_EQ(graph.GraphResult(), kGraphInvalidValue);
  graph.SetTextStyle(0, 1, 2);
  EXPECT_EQ(graph.GraphResult(), kGraphInvalidValue);
  EXPECT_EQ(graph.GetTextSize(), 4);

  // Pairs of the size asked for and the size used. Unlike a bad font, a size out of range is no
  // error: it is brought to the nearest end of 1 to 10.
  const std::pair<std::int16_t, std::int16_t> sizes[] = {{1, 1},  {4, 4},   {10, 10},   {0, 1},
                                                         {-3, 1}, {11, 10}, {32767, 10}};
  for (auto [asked, used] : sizes) {
    graph.SetTextStyle(0, 0, asked);
    EXPECT_EQ(graph.GraphResult(), 0);
    EXPECT_EQ(graph.GetTextSize(), used) << asked;
  }
}

// Coordinates are 16-bit, as the device takes them, so the tables can reach both ends of the
// range, -32768 and 32767.
struct LineCase {
  std::int16_t x1, y1, x2, y2;
};

TEST_F(GraphicsDeviceTest, LineSetsBothEndPointsAndOnePixelPerStep) {
  const LineCase cases[] = {
      {10, 10, 10, 10}, {0, 0, 639, 0},       {5, 479, 5, 0},    {0, 0, 479, 479},
      {3, 7, 40, 19},   {40, 19, 3, 7},       {100, 5, 90, 200}, {600, 400, 20, 30},
      {7, 7, 11, 5},    {320, 240, 321, 479}, {639, 0, 0, 479},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    EnterGraphics();
    graph.Line(c.x1, c.y1, c.x2, c.y2);
    const PointSet lit = LitPixels(graph.Pixels());
    EXPECT_TRUE(lit.count({c.x1, c.y1}) == 1);
    EXPECT_TRUE(lit.count({c.x2, c.y2}) == 1);
    // A line lights one pixel for each step of its longer axis, both ends included. From (3,7) to
    // (40,19) that is max(37, 12) + 1 = 38. The count does not rest on ReferenceLine, so it checks
    // the reference as well.
    const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
    EXPECT_EQ(static_cast<int>(lit.size()), steps);
    EXPECT_EQ(lit, ReferenceLine(c.x1, c.y1, c.x2, c.y2));
    EXPECT_EQ(graph.Pixels().At(c.x1, c.y1), 15);
  }
}

TEST_F(GraphicsDeviceTest, LineHasTheSamePixelsEitherWay) {
  const LineCase cases[] = {{0, 0, 4, 2}, {2, 9, 7, 0}, {13, 2, 1, 5}, {0, 0, 3, 3}, {5, 1, 2, 9}};
  for (const LineCase& c : cases) {
    EnterGraphics();
    graph.Line(c.x1, c.y1, c.x2, c.y2);
    // Has to be a copy: the device goes on drawing in its own framebuffer, and a reference would
    // end up comparing the reversed line with itself.
    const Framebuffer forward = graph.Pixels();
    EnterGraphics();
    graph.Line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_TRUE(graph.Pixels() == forward) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  // A tie is rounded toward the left end point.
  EnterGraphics();
  graph.Line(0, 0, 4, 2);
  // The exact heights at x = 1 and x = 3 are 0.5 and 1.5; both go down, to rows 0 and 1.
  EXPECT_EQ(LitPixels(graph.Pixels()), (PointSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
}

TEST_F(GraphicsDeviceTest, LineIsClippedToTheScreenForAnySigned16BitCoordinate) {
  // The longest of these span 65535 steps, more than a signed 16-bit difference can hold. Others
  // lie wholly off the screen, some just one pixel past an edge, and must light nothing. The last
  // one shows only a short piece near the top-left corner.
  const LineCase cases[] = {
      {-32768, 10, 32767, 10},
      {320, -32768, 320, 32767},
      {-10, -10, 10, 10},
      {-32768, -32768, 32767, 32767},
      {630, 470, 700, 500},
      {-100, 300, 900, 260},
      {32767, -32768, -32768, 32767},
      {-1000, 240, -1, 240},
      {640, 0, 640, 479},
      {0, 480, 639, 480},
      {-5, 100, 20, -300},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    EnterGraphics();
    graph.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(LitPixels(graph.Pixels()), ReferenceLine(c.x1, c.y1, c.x2, c.y2));
  }
  EnterGraphics();
  graph.Line(-32768, 10, 32767, 10);
  EXPECT_EQ(LitPixels(graph.Pixels()).size(), 640u) << "the whole row 10";
}

TEST_F(GraphicsDeviceTest, LineToDrawsFromTheCurrentPositionAndMovesIt) {
  graph.MoveTo(10, 20);
  graph.LineTo(30, 20);
  EXPECT_EQ(graph.GetX(), 30);
  EXPECT_EQ(graph.GetY(), 20);
  graph.LineTo(30, 40);
  graph.Line(100, 100, 110, 100);
  EXPECT_EQ(graph.GetX(), 30) << "Line leaves the current position";
  EXPECT_EQ(graph.GetY(), 40);

  // The shapes share points, such as the corner (30,20). A set's merge leaves duplicates behind in
  // the source, so the result is a plain union.
  PointSet expected = ReferenceLine(10, 20, 30, 20);
  expected.merge(ReferenceLine(30, 20, 30, 40));
  expected.merge(ReferenceLine(100, 100, 110, 100));
  EXPECT_EQ(LitPixels(graph.Pixels()), expected);

  // Off-screen positions are kept whole and the line to them is clipped.
  graph.MoveTo(-32768, 300);
  // The line starts far off the left edge. Pixels 0 and 50 lit and 51 dark show that the start was
  // not cut to 16-bit nonsense or moved onto the screen, and that the line stops at its end.
  graph.LineTo(50, 300);
  EXPECT_EQ(graph.Pixels().At(0, 300), 15);
  EXPECT_EQ(graph.Pixels().At(50, 300), 15);
  EXPECT_EQ(graph.Pixels().At(51, 300), 0);
}

TEST_F(GraphicsDeviceTest, RectangleIsItsFourLinesWithCornersInAnyOrder) {
  EnterGraphics();
  graph.Rectangle(139, 421, 601, 19);
  const Framebuffer reference = graph.Pixels();
  // Together with the call above, these are all four ways to name the same rectangle by two
  // opposite corners.
  const LineCase orders[] = {{139, 19, 601, 421}, {601, 421, 139, 19}, {601, 19, 139, 421}};
  for (const LineCase& c : orders) {
    EnterGraphics();
    graph.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(graph.Pixels() == reference) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  const PointSet lit = LitPixels(reference);
  for (const Point& corner : {Point{139, 19}, Point{601, 19}, Point{139, 421}, Point{601, 421}}) {
    EXPECT_EQ(lit.count(corner), 1u) << corner.first << "," << corner.second;
  }
  // The width is 601 - 139 + 1 = 463 and the height 421 - 19 + 1 = 403. The vertical sides add 401
  // each, as their corners are already counted in the rows.
  EXPECT_EQ(lit.size(), 2u * 463 + 2u * 401);
  EXPECT_EQ(lit.count({140, 20}), 0u) << "only the outline";
}

TEST_F(GraphicsDeviceTest, RectangleOnTheWholeScreenSetsTheOutermostPixels) {
  graph.SetColor(1);
  graph.Rectangle(0, 0, graph.GetMaxX(), graph.GetMaxY());
  const PointSet lit = LitPixels(graph.Pixels());
  EXPECT_EQ(lit.size(), 2u * 640 + 2u * 478);
  for (const Point& p : lit) {
    EXPECT_TRUE(p.first == 0 || p.first == 639 || p.second == 0 || p.second == 479);
    EXPECT_EQ(graph.Pixels().At(p.first, p.second), 1);
  }
}

TEST_F(GraphicsDeviceTest, RectangleIsClippedAndMayBeAPointOrALine) {
  // Sides off the screen vanish; they are not pulled to the nearest edge, which would frame the
  // whole screen here.
  graph.Rectangle(-20, -20, 700, 500);
  EXPECT_TRUE(LitPixels(graph.Pixels()).empty()) << "all four sides are off the screen";
  graph.Rectangle(5, 5, 5, 5);
  EXPECT_EQ(LitPixels(graph.Pixels()), (PointSet{{5, 5}}));
  EnterGraphics();
  graph.Rectangle(10, 50, 10, 60);
  EXPECT_EQ(LitPixels(graph.Pixels()), ReferenceLine(10, 50, 10, 60));
  EnterGraphics();
  graph.Rectangle(-10, 100, 20, 110);
  // Three lines, not four: the left side at x = -10 is off the screen, and the top and bottom rows
  // run in from the edge without a side to join them.
  PointSet expected = ReferenceLine(-10, 100, 20, 100);
  expected.merge(ReferenceLine(20, 100, 20, 110));
  expected.merge(ReferenceLine(-10, 110, 20, 110));
  EXPECT_EQ(LitPixels(graph.Pixels()), expected);
}

struct TextCase {
  std::int16_t x, y;
  std::string text;
  std::int16_t size;
};

TEST_F(GraphicsDeviceTest, OutTextXYSetsTheGlyphPixelsOfEachCell) {
  // The string at the bottom-right corner has only a 4 by 4 pixel piece of its cell on the screen.
  // In the last case each byte takes a cell, so the two bytes of the accented letter leave two
  // blank cells after the A.
  const TextCase cases[] = {
      {270, 400, "press any key", 1},
      {104, 220, "dampplot.test/", 4},
      {0, 0, "Ag", 1},
      {3, 410, "-3.750064700E+00 ", 1},
      {590, 470, "AB", 4},  // the second cell is beyond the right edge
      {0, -3, "H", 1},      // the top rows are above the screen
      {636, 476, "W", 1},   // the bottom-right corner
      {10, 10,
       "\x01\x7f"
       "A\xc3\xa9",
       1},  // no glyphs outside 32..126, cells kept
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text + " at size " + std::to_string(c.size));
    EnterGraphics();
    graph.SetTextStyle(0, 0, c.size);
    graph.SetColor(4);
    graph.OutTextXY(c.x, c.y, c.text);
    const PointSet lit = LitPixels(graph.Pixels());
    EXPECT_EQ(lit, ReferenceText(c.x, c.y, c.text, c.size));
    // Guards against a case in which device and reference agree only because neither has a pixel
    // on the screen.
    EXPECT_FALSE(lit.empty());
    for (const Point& p : lit) EXPECT_EQ(graph.Pixels().At(p.first, p.second), 4);
  }
}

TEST_F(GraphicsDeviceTest, OutTextXYCellsAre8nWideAndLeaveOtherPixelsAlone) {
  // A white background with a pattern: text may change only its glyph pixels.
  for (std::int16_t y = 0; y < 480; ++y) {
    graph.SetColor(y % 3 == 0 ? 7 : 15);
    graph.Line(0, y, 639, y);
  }
  const Framebuffer before = graph.Pixels();
  graph.SetTextStyle(0, 0, 4);
  // Colour 0 differs from both row colours, 7 and 15, so each glyph pixel must show as a change
  // and can be counted.
  graph.SetColor(0);
  graph.OutTextXY(104, 220, "dampplot.test/");
  const PointSet glyphs = ReferenceText(104, 220, "dampplot.test/", 4);
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool glyph = glyphs.count({x, y}) == 1;
      EXPECT_EQ(graph.Pixels().At(x, y), glyph ? 0 : before.At(x, y)) << x << "," << y;
      changed += graph.Pixels().At(x, y) != before.At(x, y) ? 1 : 0;
      if (glyph) {
        EXPECT_GE(x, 104);
        // The 14 characters take 14 * 32 = 448 columns, from 104 to 551, and one cell's height
        // takes rows 220 to 251.
        EXPECT_LE(x, 551);
        EXPECT_GE(y, 220);
        EXPECT_LE(y, 251);
      }
    }
  }
  EXPECT_EQ(changed, static_cast<int>(glyphs.size()));
  // Cells follow each other at 32 pixels: the 'p' of the fourth cell starts at x 104 + 3 * 32.
  const PointSet p_alone = ReferenceText(104 + 3 * 32, 220, "p", 4);
  for (const Point& q : p_alone) EXPECT_EQ(glyphs.count(q), 1u);
}

TEST_F(GraphicsDeviceTest, OutTextXYDrawsNothingWhenXIsNegative) {
  // With x = -1, most of the first cell would be on the screen, and the later cells wholly so;
  // still the whole string is dropped, at either size and without an error. The call at x = 0
  // below marks where drawing begins.
  for (const std::int16_t x : {std::int16_t{-1}, std::int16_t{-8}, std::int16_t{-32768}}) {
    graph.OutTextXY(x, 100, "ABC");
    graph.SetTextStyle(0, 0, 4);
    graph.OutTextXY(x, 100, "ABC");
    graph.SetTextStyle(0, 0, 1);
  }
  EXPECT_TRUE(LitPixels(graph.Pixels()).empty());
  EXPECT_TRUE(screen.drawn.empty());
  EXPECT_EQ(graph.GraphResult(), 0);
  graph.OutTextXY(0, 100, "ABC");
  EXPECT_FALSE(LitPixels(graph.Pixels()).empty());
}

TEST_F(GraphicsDeviceTest, OutTextXYLeavesTheCurrentPosition) {
  graph.MoveTo(7, 9);
  graph.OutTextXY(100, 100, "xyz");
  EXPECT_EQ(graph.GetX(), 7);
  EXPECT_EQ(graph.GetY(), 9);
}

TEST_F(GraphicsDeviceTest, TellsTheScreenWhatChangedAndHowManyPixelOperationsItTook) {
  graph.Line(0, 0, 9, 0);
  graph.Line(0, 0, 9, 0);           // the same pixels again: nothing changes
  graph.Line(-50, -50, -1, -1);     // off the screen: nothing to tell
  graph.Rectangle(20, 30, 29, 39);  // corners are drawn twice
  graph.SetTextStyle(0, 0, 4);
  graph.OutTextXY(104, 220, "ab");  // whole cells count
  graph.SetTextStyle(0, 0, 1);
  graph.OutTextXY(632, 476, "abc");  // one cell reaches the screen
  graph.SetColor(4);
  graph.MoveTo(5, 5);
  graph.LineTo(5, 7);

  // Seven drawing calls but six reports: the line wholly off the screen is not reported, so index
  // 2 is already the rectangle.
  ASSERT_EQ(screen.drawn.size(), 6u);
  EXPECT_EQ(screen.drawn[0].changed, (DirtyRect{0, 0, 9, 0}));
  EXPECT_EQ(screen.drawn[0].pixel_ops, 10);
  EXPECT_TRUE(screen.drawn[1].changed.Empty());
  EXPECT_EQ(screen.drawn[1].pixel_ops, 10);
  EXPECT_EQ(screen.drawn[2].changed, (DirtyRect{20, 30, 29, 39}));
  // Ten points for each of the four sides, although the outline has only 36 distinct pixels.
  EXPECT_EQ(screen.drawn[2].pixel_ops, 4 * 10);
  const DirtyRect text = screen.drawn[3].changed;
  // Only bounds are checked, since the changed area follows the glyph pixels and these need not
  // fill their cells.
  EXPECT_GE(text.x0, 104);
  EXPECT_LE(text.x1, 104 + 63);
  EXPECT_GE(text.y0, 220);
  EXPECT_LE(text.y1, 220 + 31);
  // Two cells of 32 by 32 pixels, blank ones included: 2048.
  EXPECT_EQ(screen.drawn[3].pixel_ops, 2 * 32 * 32);
  // The one visible cell counts in full, 8 by 8, although its rows 480 to 483 lie below the
  // screen. The other two cells, right of the edge, count nothing.
  EXPECT_EQ(screen.drawn[4].pixel_ops, 64);
  EXPECT_EQ(screen.drawn[5].changed, (DirtyRect{5, 5, 5, 7}));
  EXPECT_EQ(screen.drawn[5].pixel_ops, 3);
}

// A line counts one operation for each of its points on the screen, and tells of the pixels it
// changed, whether it is clipped or runs over pixels already in its colour.
TEST_F(GraphicsDeviceTest, AClippedOrPartlyDrawnLineTellsItsPointsOnTheScreenAndWhatItChanged) {
  struct Case {
    LineCase line;
    DirtyRect changed;
    long pixel_ops;
  };
  // The diagonal has four points on the screen, (0,0) to (3,3). The first was lit by the preparing
  // row and the last by the first case's row 3, so only (1,1) and (2,2) change. Reordering or
  // removing cases breaks such expectations.
  const Case cases[] = {
      {{-5, 3, 10, 3}, {0, 3, 10, 3}, 11},               // a row off the left edge
      {{0, 0, 20, 0}, {10, 0, 20, 0}, 21},               // a row whose first ten pixels are lit
      {{639, 600, 639, 470}, {639, 470, 639, 479}, 10},  // a column below the bottom
      {{5, 5, 5, 12}, {5, 8, 5, 12}, 8},                 // a column whose first three are lit
      {{-3, -3, 3, 3}, {1, 1, 2, 2}, 4},  // a diagonal from off the corner, its ends on rows lit
  };
  // Each case is drawn over the ones before it.
  graph.Line(0, 0, 9, 0);
  graph.Line(5, 5, 5, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.line.x1 << "," << c.line.y1 << " - " << c.line.x2 << "," << c.line.y2);
    screen.drawn.clear();
    graph.Line(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
    ASSERT_EQ(screen.drawn.size(), 1u);
    EXPECT_EQ(screen.drawn[0].changed, c.changed);
    EXPECT_EQ(screen.drawn[0].pixel_ops, c.pixel_ops);
  }
}

TEST_F(GraphicsDeviceTest, CloseGraphLeavesGraphicsModeAndOnlyCloseGraphDoes) {
  graph.Line(0, 0, 100, 100);
  EXPECT_TRUE(graph.InGraphicsMode());
  graph.CloseGraph();
  EXPECT_FALSE(graph.InGraphicsMode());
  EXPECT_EQ(screen.closed, 1);
  graph.CloseGraph();
  EXPECT_EQ(screen.closed, 1) << "closing twice closes once";
  // Setters report the missing graphics mode just as drawing does.
  graph.SetColor(3);
  EXPECT_EQ(graph.GraphResult(), kGraphNotInitialised);
}

TEST(GraphicsDeviceConsole, TheWindowFeedsTheConsoleOnlyInGraphicsMode) {
  MemoryConsoleIo io{""};
  Console console{io};
  OneKeyWindow window;
  RecordingScreen screen;
  screen.window = &window;
  GraphicsDevice graph{screen, console};
  std::int16_t driver = kDetectDriver;
  std::int16_t mode = 0;
  graph.InitGraph(driver, mode, "");
  ASSERT_EQ(graph.GraphResult(), 0);
  // The console's own input is empty, so the key can have come from nowhere but the window.
  EXPECT_EQ(console.ReadKey(), 'k') << "the key came from the window";
  graph.CloseGraph();
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar) << "no window left to wait for";
}

// A window closed while a drawing call is being shown stops the run at that call: the break
// stop, as a close during a wait makes it.
TEST(GraphicsDeviceConsole, AScreenClosedDuringADrawingMakesTheBreakStop) {
  MemoryConsoleIo io{""};
  Console console{io};
  RecordingScreen screen;
  screen.closes_after = 2;  // the cleared screen and one line
  GraphicsDevice graph{screen, console};
  std::int16_t driver = kDetectDriver;
  std::int16_t mode = 0;
  graph.InitGraph(driver, mode, "");
  ASSERT_EQ(graph.GraphResult(), 0);
  graph.Line(0, 0, 10, 0);
  // A try block instead of EXPECT_THROW, because the exit status carried by the exception is
  // checked as well.
  try {
    graph.Line(0, 5, 10, 5);
    ADD_FAILURE() << "no stop";
  } catch (const Halt& halt) {
    EXPECT_EQ(halt.Status(), 255);
  }
  // The cleared screen, the first line and the line that met the close: the stop comes after that
  // third call was recorded.
  EXPECT_EQ(screen.drawn.size(), 3u) << "the stop comes at the call the screen closed in";
  EXPECT_EQ(io.Output(), "^C\n");
  EXPECT_TRUE(graph.InGraphicsMode()) << "the stop does not leave graphics mode";
}

TEST(GraphicsDeviceConsole, CloseGraphBlanksTheTerminalButNotAPipe) {
  // The flag says whether output goes to a terminal. Input stays piped in both rounds, so output
  // alone decides the result.
  for (const bool terminal : {false, true}) {
    MemoryConsoleIo io{"", MemoryConsoleIo::InputKind::kPiped, terminal};
    Console console{io};
    HeadlessScreen screen;
    GraphicsDevice graph{screen, console};
    std::int16_t driver = kDetectDriver;
    std::int16_t mode = 0;
    graph.InitGraph(driver, mode, "");
    ASSERT_EQ(graph.GraphResult(), 0);
    EXPECT_TRUE(io.Output().empty()) << "entering graphics mode writes nothing";
    graph.CloseGraph();
    // A terminal must receive something and a pipe nothing at all; the exact bytes are left open.
    EXPECT_EQ(io.Output().empty(), !terminal) << (terminal ? "terminal" : "pipe");
  }
}

}  // namespace
}  // namespace dampplot
