/*
 * Draws the three sampled curves one after another as joined strokes, placing each point through
 * the plot geometry. A fault while placing a point ends the drawing there, with the earlier
 * strokes already made.
 */
#include "display/plot_geometry.h"
#include "display/screens.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics_device.h"

namespace dampplot {
namespace {

struct Curve {
  const SampleTable& values;
  std::int16_t color;
};

void DrawCurve(const PlotSession& session, Platform& platform, const Curve& curve) {
  GraphicsDevice& graph = platform.graph;
  graph.SetColor(curve.color);
  std::int16_t pen_y = MapY(session, curve.values[1]);
  graph.MoveTo(SampleColumn(session, 1), pen_y);
  // 200 samples make 199 strokes, so one curve pauses for 199 * 14 = 2786 ms in all.
  for (int i = 2; i <= SampleCount; ++i) {
    // The pause comes before the stroke, so the user sees each curve grow at a steady pace.
    platform.console.Delay(CurveStepDelay);
    const std::int16_t pen_x = SampleColumn(session, i);
    pen_y = MapY(session, curve.values[i]);
    graph.LineTo(pen_x, pen_y);
  }
}

}  // namespace

void DrawCurves(PlotSession& session, Platform& platform) {
  // The colours match the legend in DrawPlotScreen; where curves cross, the later one lies on top.
  DrawCurve(session, platform, {session.F1Table, colors::kLightGreen});
  DrawCurve(session, platform, {session.F2Table, colors::kRed});
  DrawCurve(session, platform, {session.F3Table, colors::kYellow});
}

}  // namespace dampplot
