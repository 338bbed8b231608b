#include "display/plot_geometry.h"
#include "display/screens.h"
#include "numerics/real_text.h"
#include "platform/graphics/graphics_device.h"
#include "texts/product_texts.h"

namespace dampplot {
namespace {

using colors::kBlack;
using colors::kBlue;
using colors::kLightGreen;
using colors::kLightGrey;
using colors::kRed;
using colors::kWhite;
using colors::kYellow;

constexpr std::int16_t kLegendY = 470;

// Positions next to an axis are 16-bit sums, wrapping like the axis position itself.
std::int16_t Offset(std::int16_t position, int delta) {
  return static_cast<std::int16_t>(position + delta);
}

}  // namespace

void DrawPlotScreen(PlotSession& session, Platform& platform) {
  GraphicsDevice& graph = platform.graph;

  graph.SetBkColor(kBlack);
  graph.SetColor(kBlue);
  const std::int16_t max_x = graph.GetMaxX();
  const std::int16_t max_y = graph.GetMaxY();
  graph.Rectangle(0, 0, max_x, max_y);

  graph.SetColor(kWhite);
  // Only the start decides: an interval wholly below zero gets its axis right of the plot area.
  if (session.IntervalStart <= Real()) {
    const std::int16_t axis_x = VerticalAxisX(session);
    graph.Line(axis_x, PlotTop, axis_x, PlotBottom);
    graph.OutTextXY(Offset(axis_x, -3), PlotTop, "^");
    graph.OutTextXY(Offset(axis_x, 2), 26, "Y");
  }
  const std::int16_t axis_y = HorizontalAxisY(session);
  graph.Line(PlotLeft, axis_y, PlotRight, axis_y);
  graph.OutTextXY(593, Offset(axis_y, -3), ">");
  graph.OutTextXY(590, Offset(axis_y, 8), "X");

  // Drawn after the axes, one pixel outside their ends; corners bottom-left, then top-right.
  graph.SetColor(kBlue);
  graph.Rectangle(FrameLeft, FrameBottom, FrameRight, FrameTop);

  graph.SetColor(kLightGreen);
  graph.OutTextXY(10, kLegendY, kLegendTexts[0]);
  graph.SetColor(kRed);
  graph.OutTextXY(250, kLegendY, kLegendTexts[1]);
  graph.SetColor(kYellow);
  graph.OutTextXY(390, kLegendY, kLegendTexts[2]);

  graph.SetColor(kLightGrey);
  session.YMaxLabel = FormatReal(session.YMax);
  graph.OutTextXY(3, 20, session.YMaxLabel);
  session.YMinLabel = FormatReal(session.YMin);
  graph.OutTextXY(3, 410, session.YMinLabel);
  session.IntervalStartLabel = FormatReal(session.IntervalStart);
  graph.OutTextXY(140, 424, session.IntervalStartLabel);
  session.IntervalEndLabel = FormatReal(session.IntervalEnd);
  graph.OutTextXY(466, 424, session.IntervalEndLabel);
}

}  // namespace dampplot
