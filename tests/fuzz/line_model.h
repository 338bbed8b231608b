// The console's line input as its description tells it, for checking the line editor and the
// dialogue against: which keys append, delete, restore or end the line, and what each echoes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key.h"

namespace dampplot::fuzz {

inline constexpr std::size_t kLineCap = 126;
inline constexpr const char* kRubOut = "\b \b";

// The line input as the console describes it. Each position of the line remembers the character
// last held there, so Ctrl+D and Ctrl+F can bring back the previous line, or what was just
// deleted, from the cursor on.
class LineModel {
 public:
  explicit LineModel(std::uint8_t enter) : enter_(enter) {}

  // Applies one key; appends its echo; true when it ended the line.
  bool Apply(const Key& key, std::string& echo) {
    began_ = true;
    if (key.text.empty()) return false;  // keys without a character do not edit
    const auto code = static_cast<std::uint8_t>(key.text[0]);
    if (key.text.size() == 1) {
      if (code == enter_) {
        End(echo);
        return true;
      }
      switch (code) {
        case 0x08:  // Backspace
        case 0x7F:  // Backspace as a terminal sends it
        case 0x13:  // Ctrl+S
          DeleteLast(echo);
          return false;
        case 0x1B:  // Esc
        case 0x01:  // Ctrl+A
          while (length_ > 0) DeleteLast(echo);
          return false;
        case 0x04:  // Ctrl+D
          RestoreOne(echo);
          return false;
        case 0x06:  // Ctrl+F
          while (length_ < held_.size()) RestoreOne(echo);
          return false;
        default:
          if (code < 32) return false;                    // every other control key is ignored
          if (code >= 0x80 && code < 0xA0) return false;  // and a C1 control as a byte
      }
    }
    // A C1 control as a character, U+0080 to U+009F.
    if (key.text.size() == 2 && code == 0xC2 && static_cast<std::uint8_t>(key.text[1]) < 0xA0) {
      return false;
    }
    if (length_ == kLineCap) return false;
    if (length_ < held_.size()) {
      held_[length_] = key.text;
    } else {
      held_.push_back(key.text);
    }
    ++length_;
    echo += key.text;
    return false;
  }

  // Enter: the line entered is what the next line can restore.
  void End(std::string& echo) {
    held_.resize(length_);
    echo += '\n';
  }
  void Begin() {
    length_ = 0;
    began_ = false;
  }
  bool Began() const { return began_; }
  std::size_t Length() const { return length_; }
  std::string Line() const {
    std::string line;
    for (std::size_t i = 0; i < length_; ++i) line += held_[i];
    return line;
  }

 private:
  void DeleteLast(std::string& echo) {
    if (length_ == 0) return;
    --length_;
    echo += kRubOut;
  }
  void RestoreOne(std::string& echo) {
    if (length_ == held_.size()) return;
    echo += held_[length_++];
  }

  std::uint8_t enter_;
  std::vector<std::string> held_;
  std::size_t length_ = 0;
  bool began_ = false;
};

// One line the console reads, and everything its keys echoed.
struct ModelLine {
  std::string text;
  std::string echo;
};

// The lines read from these input bytes, all there at once: the keys as the decoder gives them,
// taken burst by burst; the input's end ends a line that was begun.
std::vector<ModelLine> ReadModelLines(std::string_view bytes, std::uint8_t enter);

}  // namespace dampplot::fuzz
