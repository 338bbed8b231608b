// Where the curves draw each sample, for the page's cursor: the vertices DrawCurves goes to, and
// the failures it meets where it cannot place them.
#include "display/sample_places.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "display/plot_fault.h"
#include "display/screens.h"
#include "tests/display/display_bench.h"
#include "tests/display/sessions.h"

namespace dampplot {
namespace {

struct Vertex {
  int x, y;
  friend bool operator==(const Vertex&, const Vertex&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Vertex& v) {
    return out << "(" << v.x << ", " << v.y << ")";
  }
};

// The vertices of the three curves as DrawCurves goes to them: where the pen stands at each
// curve's first pause (its first vertex, moved to), then the end of every stroke.
std::vector<std::vector<Vertex>> DrawnVertices(PlotSession session) {
  auto bench = std::make_unique<DisplayBench>();
  bench->EnterGraphicsMode();
  std::vector<std::vector<Vertex>> curves;
  bench->io.on_wait = [&] {
    if (bench->io.Waits().size() % (SampleCount - 1) == 1) {
      curves.push_back({{bench->graph.GetX(), bench->graph.GetY()}});
    }
  };
  DrawCurves(session, bench->platform);
  std::size_t stroke = 0;
  for (const DisplayEvent& e : bench->events) {
    if (e.kind != DisplayEvent::Kind::kDrawn) continue;
    curves[stroke / (SampleCount - 1)].push_back({e.pen_x, e.pen_y});
    ++stroke;
  }
  return curves;
}

TEST(SamplePlaces, AreTheVerticesTheCurvesDrawTo) {
  const struct {
    const char* what;
    PlotSession session;
  } cases[] = {
      {"the typical run", TypicalSession()},
      {"a reversed interval", Computed(R(10), R(0), R(2), Ratio(1, 2), R(0), R(3))},
      {"an interval below zero", Computed(R(-10), Ratio(-1, 2), R(2), Ratio(1, 2), R(0), R(3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SamplePlaces places = PlaceSamples(c.session);
    const std::vector<std::vector<Vertex>> drawn = DrawnVertices(c.session);
    ASSERT_EQ(drawn.size(), 3u);
    for (std::size_t curve = 0; curve < 3; ++curve) {
      ASSERT_EQ(drawn[curve].size(), static_cast<std::size_t>(SampleCount));
      for (std::size_t i = 0; i < drawn[curve].size(); ++i) {
        ASSERT_EQ((Vertex{places.columns[i], places.rows[curve][i]}), drawn[curve][i])
            << "curve " << curve + 1 << ", sample " << i + 1;
      }
    }
  }
}

TEST(SamplePlaces, FailAsTheCurvesWouldWhereTheyCannotBePlaced) {
  const struct {
    const char* what;
    PlotSession session;
    PlotPosition position;
  } cases[] = {
      {"equal interval ends", Computed(R(5), R(5), R(2), Ratio(1, 2), R(0), R(3)),
       PlotPosition::kMapX},
      {"a range of one value", Computed(R(0), R(10), R(0), Ratio(1, 2), R(0), R(3)),
       PlotPosition::kMapY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      PlaceSamples(c.session);
      ADD_FAILURE() << "the samples were placed";
    } catch (const PlotFault& fault) {
      EXPECT_EQ(fault.Kind(), RealFaultKind::kDivisionByZero);
      EXPECT_EQ(fault.Position(), c.position);
    }
  }
}

}  // namespace
}  // namespace dampplot
