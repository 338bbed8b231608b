// Writes the program's texts (product_texts.h) to FILE as one JSON object, for the tests and the
// tools that are not C++: each text by its name, a list where the program has one.
//   product-texts-json FILE
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "texts/product_texts.h"

namespace dampplot {
namespace {

// A JSON string: the texts are printable ASCII, but a quote, a backslash or a control character
// would still come out as JSON has them.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", c);
      quoted += escaped.data();
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Listed(std::span<const std::string_view> texts) {
  std::string list = "[";
  for (const std::string_view text : texts) {
    if (list.size() > 1) list += ", ";
    list += Quoted(text);
  }
  return list + "]";
}

std::string TextsJson() {
  const std::pair<std::string_view, std::string> fields[] = {
      {"banner", Quoted(Banner())},
      {"description_start", Quoted(kDescriptionStart)},
      {"description_end", Quoted(kDescriptionEnd)},
      {"interval_line", Quoted(kIntervalLine)},
      {"coefficients_line", Quoted(kCoefficientsLine)},
      {"value_prompts", Listed(kValuePrompts)},
      {"graph_error", Quoted(kGraphError)},
      {"splash_caption", Quoted(SplashCaption)},
      {"splash_prompt", Quoted(kSplashPrompt)},
      {"legend_texts", Listed(kLegendTexts)},
      {"splash_window_title", Quoted(kSplashWindowTitle)},
  };
  std::string json = "{\n";
  for (const auto& [name, value] : fields) {
    if (json.size() > 2) json += ",\n";
    json += "  " + Quoted(name) + ": " + value;
  }
  return json + "\n}\n";
}

}  // namespace
}  // namespace dampplot

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: product-texts-json FILE\n", stderr);
    return 2;
  }
  const std::string json = dampplot::TextsJson();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
