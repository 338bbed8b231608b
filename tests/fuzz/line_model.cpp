// The lines a stream of input bytes makes, by the line model.
#include "tests/fuzz/line_model.h"

#include "platform/console/key_decoder.h"

namespace dampplot::fuzz {

// Feeds the bytes one at a time through a key decoder into one line model and collects a record
// per line.
std::vector<ModelLine> ReadModelLines(std::string_view bytes, std::uint8_t enter) {
  KeyDecoder decoder;
  LineModel model(enter);
  std::vector<ModelLine> lines(1);
  const auto take_keys = [&](const std::vector<Key>& keys) {
    for (const Key& key : keys) {
      if (model.Apply(key, lines.back().echo)) {
        lines.back().text = model.Line();
        model.Begin();
        lines.emplace_back();
      }
    }
  };
  std::vector<Key> keys;
  for (const char byte : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(byte), keys);
    // While the decoder is waiting, keys stay in the vector and are applied later.
    if (decoder.Waiting()) continue;
    take_keys(keys);
    keys.clear();
  }
  decoder.Expire(keys);
  take_keys(keys);
  if (model.Began()) {
    model.End(lines.back().echo);
    lines.back().text = model.Line();
  } else {
    // Nothing was begun, so the last record is the spare opened in advance.
    lines.pop_back();
  }
  return lines;
}

}  // namespace dampplot::fuzz
