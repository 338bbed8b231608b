// The line editor on arbitrary key streams, against a model of the console's line input: which
// keys append, delete, restore or end the line, what each one echoes, and the 126-character cap.
// The editor is driven as a terminal drives it (bytes through the key decoder) and through the
// console's own line reads, typed and piped.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_stop.h"
#include "platform/console/console.h"
#include "platform/console/key_decoder.h"
#include "platform/console/line_editor.h"
#include "platform/console/memory_console_io.h"
#include "tests/fuzz/invariants.h"
#include "tests/fuzz/line_model.h"
#include "tests/fuzz/printable.h"

namespace dampplot::fuzz {
namespace {

std::string KeyName(const Key& key) {
  return key.text.empty() ? "scan code " + std::to_string(key.scan_code) : Printable(key.text);
}

// Bytes through the decoder into the editor and the model side by side, compared key by key.
// With `expire_each`, every pause in a key is taken as the key's end. The input's end ends a
// line that was begun, as the console does.
std::string RunEditorAndModel(std::string_view bytes, std::uint8_t enter, bool expire_each) {
  KeyDecoder decoder;
  LineEditor editor(enter);
  LineModel model(enter);
  editor.Begin();
  model.Begin();

  std::string broken;
  const auto drain = [&](const std::vector<Key>& keys) {
    for (const Key& key : keys) {
      if (!broken.empty()) break;
      std::string echo, expected_echo;
      const bool ended = editor.Apply(key, echo);
      const std::string line = editor.Line();
      const bool expected_ended = model.Apply(key, expected_echo);
      const std::string expected_line = model.Line();
      if (ended != expected_ended) {
        broken = "key " + KeyName(key) + (ended ? " ended" : " did not end") + " the line";
      } else if (echo != expected_echo) {
        broken = "key " + KeyName(key) + " echoed " + Printable(echo) + ", expected " +
                 Printable(expected_echo);
      } else if (line != expected_line) {
        broken = "after key " + KeyName(key) + " the line is " + Printable(line) + ", expected " +
                 Printable(expected_line);
      } else if (model.Length() > kLineCap) {
        broken = "more than 126 characters held";
      }
      if (ended) {
        editor.Begin();
        model.Begin();
      }
    }
  };

  // Keys are taken once a burst of bytes has left the decoder with no key half read, as the
  // console does.
  std::vector<Key> keys;
  for (const char byte : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(byte), keys);
    if (expire_each && decoder.Waiting()) decoder.Expire(keys);
    if (decoder.Waiting()) continue;
    drain(keys);
    keys.clear();
    if (!broken.empty()) return broken;
  }
  decoder.Expire(keys);
  drain(keys);
  if (!broken.empty()) return broken;
  if (model.Began()) {
    std::string echo, expected_echo;
    editor.End(echo);
    model.End(expected_echo);
    if (echo != expected_echo || editor.Line() != model.Line()) {
      return "the line cut short by the input's end differs";
    }
  }
  return {};
}

// The console's own line reads over the same bytes: the same lines, nothing but their echo
// written, then error 106 once the input has ended.
std::string CheckConsoleLines(std::string_view bytes, MemoryConsoleIo::InputKind kind,
                              std::uint8_t enter) {
  const std::vector<ModelLine> expected = ReadModelLines(bytes, enter);
  MemoryConsoleIo io{std::string(bytes), kind};
  Console console(io);
  std::vector<std::string> lines;
  try {
    while (console.io_error.Code() == 0) {
      if (lines.size() > bytes.size() + 1) return "the console reads more lines than input bytes";
      std::string line = console.ReadConsoleLine();
      if (console.io_error.Code() == 0) lines.push_back(std::move(line));
    }
  } catch (const std::exception& error) {
    return std::string("ReadConsoleLine threw: ") + error.what();
  }
  if (console.io_error.Code() != 106)
    return "input end left error " + std::to_string(console.io_error.Code());
  if (lines.size() != expected.size()) {
    return "the console read " + std::to_string(lines.size()) + " lines, expected " +
           std::to_string(expected.size());
  }
  std::string expected_echo;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != expected[i].text) {
      return "console line " + std::to_string(i + 1) + " is " + Printable(lines[i]) +
             ", expected " + Printable(expected[i].text);
    }
    expected_echo += expected[i].echo;
  }
  if (io.Output() != expected_echo) {
    return "the console wrote " + Printable(io.Output()) + ", expected the echo " +
           Printable(expected_echo);
  }
  return {};
}

}  // namespace

// The first byte chooses how the keys come: bit 0 typed (Enter is CR) or piped (LF), bit 1
// whether every pause cuts an unfinished key. The rest are the keys.
std::string CheckLineEditor(std::string_view input) {
  if (input.empty()) return {};
  const auto flags = static_cast<std::uint8_t>(input[0]);
  const std::string_view keys = input.substr(1);
  const bool typed = (flags & 1) != 0;
  const std::uint8_t enter = typed ? '\r' : '\n';

  if (std::string broken = RunEditorAndModel(keys, enter, (flags & 2) != 0); !broken.empty()) {
    return broken + " for keys " + Printable(keys);
  }
  const auto kind = typed ? MemoryConsoleIo::InputKind::kTyped : MemoryConsoleIo::InputKind::kPiped;
  if (std::string broken = CheckConsoleLines(keys, kind, enter); !broken.empty()) {
    return broken + std::string(typed ? " (typed)" : " (piped)") + " for keys " + Printable(keys);
  }
  return {};
}

}  // namespace dampplot::fuzz
