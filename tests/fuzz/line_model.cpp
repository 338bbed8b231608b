// The lines a stream of input bytes makes, by the line model.
#include "tests/fuzz/line_model.h"

#include <deque>

namespace dampplot::fuzz {

std::vector<ModelLine> ReadModelLines(std::string_view bytes, std::uint8_t enter) {
  KeyDecoder decoder;
  LineModel model(enter);
  std::deque<std::uint8_t> queue;
  std::vector<ModelLine> lines(1);
  const auto take_keys = [&](const std::string& codes) {
    for (const char c : codes) queue.push_back(static_cast<std::uint8_t>(c));
    while (const std::optional<Key> key = TakeKey(queue)) {
      if (model.Apply(*key, lines.back().echo)) {
        lines.back().text = model.Line();
        model.Begin();
        lines.emplace_back();
      }
    }
  };
  std::string codes;
  for (const char byte : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(byte), codes);
    if (decoder.Waiting()) continue;
    take_keys(codes);
    codes.clear();
  }
  decoder.Expire(codes);
  take_keys(codes);
  if (model.Began()) {
    model.End(lines.back().echo);
    lines.back().text = model.Line();
  } else {
    lines.pop_back();
  }
  return lines;
}

}  // namespace dampplot::fuzz
