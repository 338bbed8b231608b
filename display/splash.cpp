#include "display/screens.h"
#include "platform/console/console.h"
#include "platform/graphics/graphics_device.h"
#include "texts/product_texts.h"

namespace dampplot {
namespace {

constexpr std::int16_t kDefaultFont = 0;
constexpr std::int16_t kHorizontal = 0;
constexpr std::int16_t kCaptionSize = 4;
constexpr std::int16_t kPromptSize = 1;

using colors::kBlack;
using colors::kRed;
using colors::kWhite;

}  // namespace

void ShowSplash(PlotSession& /*session*/, Platform& platform) {
  GraphicsDevice& graph = platform.graph;

  // The curtain: column after column turns white, and the black caption is drawn again after
  // each one, so it shows only where the curtain has passed. No pause: the drawing sets the pace.
  const std::int16_t last_column = graph.GetMaxX();
  for (int k = 0; k <= last_column; ++k) {
    const auto column = static_cast<std::int16_t>(k);
    graph.SetTextStyle(kDefaultFont, kHorizontal, kCaptionSize);
    graph.SetColor(kWhite);
    graph.Line(column, 0, column, graph.GetMaxY());
    graph.SetColor(kBlack);
    graph.OutTextXY(104, 220, SplashCaption);
  }

  graph.SetTextStyle(kDefaultFont, kHorizontal, kPromptSize);
  graph.SetColor(kRed);
  graph.OutTextXY(270, 400, kSplashPrompt);
  platform.console.ReadKey();  // the code is not used
  graph.CloseGraph();
}

}  // namespace dampplot
