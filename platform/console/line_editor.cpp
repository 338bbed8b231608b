#include "platform/console/line_editor.h"

namespace dampplot {
namespace {

constexpr std::uint8_t kCtrlA = 0x01;
constexpr std::uint8_t kCtrlD = 0x04;
constexpr std::uint8_t kCtrlF = 0x06;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kCtrlS = 0x13;
constexpr std::uint8_t kEsc = 0x1B;
// A modern terminal's Backspace key sends DEL.
constexpr std::uint8_t kDel = 0x7F;

// Moves back over one character and blanks it.
constexpr const char* kRubOut = "\b \b";

// A C1 control (0x80 to 0x9F), as a byte of its own or as the character U+0080 to U+009F:
// terminals take them as commands (0x9B starts a control sequence), so none is echoed.
bool IsC1Control(const std::string& character) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(character[i]); };
  if (character.size() == 1) return byte(0) >= 0x80 && byte(0) <= 0x9F;
  return character.size() == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F;
}

}  // namespace

bool LineEditor::Apply(const Key& key, std::string& echo) {
  if (!key.HasCharacter()) return false;  // cursor and function keys do not edit
  const auto code = static_cast<std::uint8_t>(key.text[0]);
  if (key.text.size() == 1 && code == enter_) {
    End(echo);
    return true;
  }
  switch (code) {
    case kBackspace:
    case kDel:
    case kCtrlS:
      DeleteLast(echo);
      return false;
    case kEsc:
    case kCtrlA:
      while (length_ > 0) DeleteLast(echo);
      return false;
    case kCtrlD:
      RestoreNext(echo);
      return false;
    case kCtrlF:
      while (length_ < held_.size()) RestoreNext(echo);
      return false;
    default:
      // Every other control key, Ctrl+Z and the C1 controls included, is ignored.
      if (code >= 0x20 && !IsC1Control(key.text)) Append(key.text, echo);
      return false;
  }
}

void LineEditor::End(std::string& echo) {
  held_.resize(length_);  // the line entered is what Ctrl+D and Ctrl+F offer next
  echo += '\n';
}

std::string LineEditor::Line() const {
  std::string line;
  for (std::size_t i = 0; i < length_; ++i) line += held_[i];
  return line;
}

void LineEditor::Redraw(std::string& echo) const {
  echo += '\r';
  echo += Line();
}

void LineEditor::Append(const std::string& character, std::string& echo) {
  if (length_ == kMaxLineChars) return;
  if (length_ < held_.size()) {
    held_[length_] = character;
  } else {
    held_.push_back(character);
  }
  ++length_;
  echo += character;
}

void LineEditor::DeleteLast(std::string& echo) {
  if (length_ == 0) return;
  --length_;  // the character stays held, for Ctrl+D and Ctrl+F
  echo += kRubOut;
}

void LineEditor::RestoreNext(std::string& echo) {
  if (length_ == held_.size()) return;
  echo += held_[length_];
  ++length_;
}

}  // namespace dampplot
