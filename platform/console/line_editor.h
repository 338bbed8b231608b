// The console's line input: the editing keys of one typed line, and what they echo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys/key.h"

namespace dampplot {

// A line holds at most this many characters.
inline constexpr std::size_t kMaxLineChars = 126;

class LineEditor {
 public:
  // `enter` is the code that ends a line: CR from a terminal, LF from piped input.
  explicit LineEditor(std::uint8_t enter) : enter_(enter) {}

  // Starts a new line. The characters last held stay for Ctrl+D and Ctrl+F to bring back.
  void Begin() { length_ = 0; }
  // Applies one key and appends its echo to `echo`; true when the key ended the line.
  bool Apply(const Key& key, std::string& echo);
  // Ends the line as Enter would (the input ended in the middle of it).
  void End(std::string& echo);
  // The line as it stands, as bytes.
  std::string Line() const;
  // Shows the line again from the start of the cursor's row (other text may stand there).
  void Redraw(std::string& echo) const;

 private:
  void Append(const std::string& character, std::string& echo);
  void DeleteLast(std::string& echo);
  void RestoreNext(std::string& echo);

  std::uint8_t enter_;
  // Characters held: the line's first length_, then those last held beyond it (the rest of the
  // previous line, or characters just deleted), which Ctrl+D and Ctrl+F restore.
  std::vector<std::string> held_;
  std::size_t length_ = 0;
};

}  // namespace dampplot
