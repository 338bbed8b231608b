#include "pictures/picture_texts.h"

#include <array>
#include <string_view>
#include <utility>

#include "driver/window_title.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

constexpr std::string_view kFunctions =
    "f1(x)=A*exp(-a*x+b)*sin(c*x), f2(x)=df1(x)/dx, f3(x)=integral of f1 from start to x";

std::string ProgramAndVersion() {
  return std::string(kPngToolName) + " " + DAMPPLOT_VERSION;
}

// The six values by the names of their options, in the order of the dialogue.
std::array<std::pair<std::string_view, Real>, 6> Parameters(const PlotSession& session) {
  return {{{"start", session.IntervalStart},
           {"end", session.IntervalEnd},
           {"A", session.Amplitude},
           {"a", session.Decay},
           {"b", session.ExpShift},
           {"c", session.Frequency}}};
}

}  // namespace

std::string SampleTableText(const PlotSession& session) {
  std::string text = "# " + ProgramAndVersion() + ": " + std::string(kFunctions) + '\n';
  for (const auto& [name, value] : Parameters(session)) {
    text += "# " + std::string(name) + '\t' + FormatReal(value) + '\n';
  }
  text += "# YMin\t" + FormatReal(session.YMin) + '\n';
  text += "# YMax\t" + FormatReal(session.YMax) + '\n';
  text += "x\tf1\tf2\tf3\n";
  for (int i = 1; i <= SampleCount; ++i) {
    text += FormatReal(session.XTable[i]) + '\t' + FormatReal(session.F1Table[i]) + '\t' +
            FormatReal(session.F2Table[i]) + '\t' + FormatReal(session.F3Table[i]) + '\n';
  }
  return text;
}

std::vector<PngText> PictureTexts(const PlotSession& session, bool splash) {
  std::vector<PngText> texts = {{"Software", ProgramAndVersion()}};
  if (splash) {
    texts.push_back({"Title", "dampplot: the splash screen"});
    return texts;
  }
  texts.push_back({"Title", PlotWindowTitle(session)});
  for (const auto& [name, value] : Parameters(session)) {
    texts.push_back({std::string(name), FormatReal(value)});
  }
  return texts;
}

}  // namespace dampplot
