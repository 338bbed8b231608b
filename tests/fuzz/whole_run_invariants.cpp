// The whole run on arbitrary input: the dialogue, the computation, both screens and the key
// waits, on an in-memory console and a window-less device. The dialogue is followed with the
// line and number models, so the text written is known exactly up to its last answer; after it
// the run writes at most one of its endings, and stops with one of the statuses of the flow.
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/parameter_dialogue.h"
#include "driver/program_flow.h"
#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/graphics_device.h"
#include "platform/graphics/screen.h"
#include "tests/fuzz/invariants.h"
#include "tests/fuzz/line_model.h"
#include "tests/fuzz/number_model.h"
#include "tests/fuzz/printable.h"
#include "tests/support/dialogue_text.h"
#include "texts/product_texts.h"

namespace dampplot::fuzz {
namespace {

// What the dialogue must have written by the time it returns or stops.
struct ExpectedDialogue {
  enum Ending { kAnswered, kNotANumber, kOpen } ending = kAnswered;  // kOpen: a value the
  std::string output;                                                // model leaves undecided
};

class DialogueModel {
 public:
  explicit DialogueModel(std::vector<ModelLine> lines) : lines_(std::move(lines)) {}

  ExpectedDialogue Run() {
    Write(DialogueIntro());
    for (const std::string& prompt : DialoguePrompts()) {
      Write(prompt);
      if (!ReadValue()) break;
    }
    if (result_.ending == ExpectedDialogue::kNotANumber) {
      Write("Runtime error 106 at ReadParameters.\n");
    }
    return result_;
  }

 private:
  void Write(std::string_view text) { result_.output += text; }

  // The next buffered character, reading (and echoing) a line when the buffer is used up;
  // -1 when the input has ended.
  int Peek() {
    if (pos_ >= buffer_.size()) {
      if (next_line_ == lines_.size()) return -1;
      buffer_ = lines_[next_line_].text + '\n';
      Write(lines_[next_line_].echo);
      ++next_line_;
      pos_ = 0;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
  }

  // ReadReal, then SkipLine; false when the dialogue stops here.
  bool ReadValue() {
    int next = Peek();
    while (next >= 0 && next <= 32) {
      ++pos_;
      next = Peek();
    }
    if (next < 0) {
      result_.ending = ExpectedDialogue::kNotANumber;  // the input ended first
      return false;
    }
    std::string token;
    while (token.size() < 64 && next > 32) {
      token += static_cast<char>(next);
      ++pos_;
      next = Peek();
    }
    switch (ExpectNumber(token).kind) {
      case ExpectedNumber::kNumber:
        break;
      case ExpectedNumber::kNotANumber:
        result_.ending = ExpectedDialogue::kNotANumber;
        return false;
      case ExpectedNumber::kEitherWay:
        result_.ending = ExpectedDialogue::kOpen;
        return false;
    }
    // The token stopped inside the buffered line, whose line end is still to come.
    while (buffer_[pos_++] != '\n') {
    }
    return true;
  }

  std::vector<ModelLine> lines_;
  std::size_t next_line_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  ExpectedDialogue result_;
};

// Stops the run once at its n-th pause, as the terminal's interrupt key would.
struct InterruptPlan {
  bool armed = false;
  int at_wait = 0;  // 0: before the run starts
};

const std::set<std::string, std::less<>> kComputationPhases = {
    "BuildSampleTables", "BuildIntegralTable", "FindValueRange"};
const std::set<std::string, std::less<>> kGraphicsPhases = {"ShowSplash", "DrawPlotScreen",
                                                            "DrawCurves"};

// What may follow the dialogue's text, given the status.
std::string CheckEnding(int status, std::string_view rest, bool window, bool interrupted) {
  switch (status) {
    case 0:
      if (rest == (window ? "" : kGraphError)) return {};
      return "status 0 ended with " + Printable(rest);
    case 255:
      if (!interrupted) return "status 255 without an interrupt";
      if (rest == "^C\n") return {};
      return "status 255 ended with " + Printable(rest);
    case 200:
    case 205:
    case 207: {
      const std::string head = "Runtime error " + std::to_string(status) + " at ";
      if (rest.substr(0, head.size()) != head || rest.size() < head.size() + 2 ||
          rest.substr(rest.size() - 2) != ".\n") {
        return "status " + std::to_string(status) + " ended with " + Printable(rest);
      }
      const std::string_view phase = rest.substr(head.size(), rest.size() - head.size() - 2);
      if (kComputationPhases.count(phase) != 0) return {};
      if (window && kGraphicsPhases.count(phase) != 0) return {};
      return "run-time error " + std::to_string(status) + " in phase " + Printable(phase);
    }
    default:
      return "status " + std::to_string(status) + " is none of the program's";
  }
}

}  // namespace

// The first byte: bit 0 typed keys (else piped), bit 1 no display, bit 2 an interrupt at the
// pause given by the second byte. The rest is the input.
std::string CheckWholeRun(std::string_view input) {
  if (input.empty()) return {};
  const auto flags = static_cast<std::uint8_t>(input[0]);
  input.remove_prefix(1);
  const bool typed = (flags & 1) != 0;
  const bool window = (flags & 2) == 0;
  InterruptPlan interrupt;
  if ((flags & 4) != 0 && !input.empty()) {
    interrupt = {true, static_cast<std::uint8_t>(input[0])};
    input.remove_prefix(1);
  }

  MemoryConsoleIo io{std::string(input), typed ? MemoryConsoleIo::InputKind::kTyped
                                               : MemoryConsoleIo::InputKind::kPiped};
  HeadlessScreen screen(window);
  Console console(io);
  GraphicsDevice graph(screen, console);
  Platform platform{console, graph};
  int waits = 0;
  bool interrupted = false;
  if (interrupt.armed && interrupt.at_wait == 0) {
    io.Interrupt();
    interrupted = true;
  }
  io.on_wait = [&] {
    if (interrupt.armed && ++waits == interrupt.at_wait) {
      io.Interrupt();
      interrupted = true;
    }
  };

  int status = -1;
  try {
    status = RunProgram(platform).status;
  } catch (const std::exception& error) {
    return std::string("the run threw: ") + error.what() + " for input " + Printable(input);
  }
  const std::string& output = io.Output();
  const auto describe = [&](const std::string& what) {
    return what + " (status " + std::to_string(status) + ") for input " + Printable(input) +
           ", output " + Printable(output, 400);
  };

  if (interrupt.armed && interrupt.at_wait == 0) {
    if (status != 255 || output != "^C\n") return describe("an interrupt before the run");
    return {};
  }
  const ExpectedDialogue dialogue = DialogueModel(ReadModelLines(input, typed ? '\r' : '\n')).Run();
  switch (dialogue.ending) {
    case ExpectedDialogue::kOpen:  // a value at the edge of the range: no exact text to hold
      if (status == 0 || status == 106 || status == 200 || status == 205 || status == 207) {
        return {};
      }
      // An interrupt planned at a pause still ends the run as a break after such a value.
      if (status == 255 && interrupted && output.ends_with("^C\n")) return {};
      return describe("status none of the program's");
    case ExpectedDialogue::kNotANumber:
      if (status != 106 || output != dialogue.output) return describe("the dialogue's error 106");
      return {};
    case ExpectedDialogue::kAnswered:
      break;
  }
  if (output.substr(0, dialogue.output.size()) != dialogue.output) {
    return describe("the dialogue's text differs");
  }
  const std::string broken = CheckEnding(
      status, std::string_view(output).substr(dialogue.output.size()), window, interrupted);
  return broken.empty() ? broken : describe(broken);
}

}  // namespace dampplot::fuzz
