/*
 * Builds the whole table in memory as one string, with the parameters and the value range as
 * comment lines ahead of the samples.
 */
#include "driver/sample_table_text.h"

#include "numerics/real_text.h"

namespace dampplot {
namespace {

constexpr std::string_view kFunctions =
    "f1(x)=A*exp(-a*x+b)*sin(c*x), f2(x)=df1(x)/dx, f3(x)=integral of f1 from start to x";

}  // namespace

std::string PngToolAndVersion() {
  // The name is a string_view, which has to become a string before it can be joined with +.
  return std::string(kPngToolName) + " " + DAMPPLOT_VERSION;
}

std::array<std::pair<std::string_view, Real>, 6> NamedParameters(const PlotSession& session) {
  // The names view string literals and the values are copies, so the result does not depend on the
  // session's lifetime.
  return {{{"start", session.IntervalStart},
           {"end", session.IntervalEnd},
           {"A", session.Amplitude},
           {"a", session.Decay},
           {"b", session.ExpShift},
           {"c", session.Frequency}}};
}

std::string SampleTableText(const PlotSession& session) {
  std::string text = "# " + PngToolAndVersion() + ": " + std::string(kFunctions) + '\n';
  for (const auto& [name, value] : NamedParameters(session)) {
    text += "# " + std::string(name) + '\t' + FormatReal(value) + '\n';
  }
  text += "# YMin\t" + FormatReal(session.YMin) + '\n';
  text += "# YMax\t" + FormatReal(session.YMax) + '\n';
  text += "x\tf1\tf2\tf3\n";
  // The tables are read from 1 to SampleCount inclusive; index 0 is not a sample.
  for (int i = 1; i <= SampleCount; ++i) {
    text += FormatReal(session.XTable[i]) + '\t' + FormatReal(session.F1Table[i]) + '\t' +
            FormatReal(session.F2Table[i]) + '\t' + FormatReal(session.F3Table[i]) + '\n';
  }
  return text;
}

}  // namespace dampplot
