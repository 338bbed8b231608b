/*
 * Sends the program's text to the held output, one write a call; a pending break throws before
 * that write, so none of the new text follows the "^C".
 */
#include "platform/console/console_text.h"

#include <string>

namespace dampplot {

void ConsoleText::ClearScreen() {
  keys_.ActOnBreak();
  if (const std::string_view clear = io_.ClearScreenSequence(); !clear.empty())
    output_.Write(clear);
}

void ConsoleText::WriteText(std::string_view text) {
  keys_.ActOnBreak();
  if (io_error_.Code() != 0) return;  // console operations do nothing while an I/O error is pending
  output_.Write(text);
}

void ConsoleText::WriteLine(std::string_view text) {
  keys_.ActOnBreak();
  if (io_error_.Code() != 0) return;
  std::string line(text);
  line += '\n';
  output_.Write(line);
}

// Checks neither the break nor the pending I/O error, so the message still goes out when WriteText
// would write nothing.
void ConsoleText::WriteRunError(int code, std::string_view location) {
  std::string number = std::to_string(code);
  // Code 5 becomes 005 and 1234 stays whole; without the size test the unsigned subtraction would
  // wrap.
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  std::string message = "Runtime error ";
  message += number;
  message += " at ";
  message += location;
  message += ".\n";
  output_.Write(message);
}

}  // namespace dampplot
