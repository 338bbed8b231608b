/*
 * Labels a picture with ordered key and text pairs, the splash's fixed, the plot's drawn from its
 * session.
 */
#include "pictures/picture_texts.h"

#include <string>

#include "driver/sample_table_text.h"
#include "driver/window_title.h"
#include "numerics/real_text.h"

namespace dampplot {

std::vector<PngText> PictureTexts(const PlotSession& session, bool splash) {
  std::vector<PngText> texts = {{"Software", PngToolAndVersion()}};
  // The splash returns before the session is read, so its texts don't depend on the run's values.
  if (splash) {
    texts.push_back({"Title", "dampplot: the splash screen"});
    return texts;
  }
  texts.push_back({"Title", PlotWindowTitle(session)});
  for (const auto& [name, value] : NamedParameters(session)) {
    // FormatReal keeps its leading blank and fixed 17 characters here: 0.5 is stored as "
    // 5.0000000000E-01".
    texts.push_back({std::string(name), FormatReal(value)});
  }
  return texts;
}

}  // namespace dampplot
