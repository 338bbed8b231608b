#include "devices/terminal_graphics/terminal_query.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/keys/csi.h"

namespace dampplot {
namespace {

// Longer sequences are no answer to these questions (an image protocol's error names itself
// in a few words).
constexpr std::size_t kLongestAnswer = 64;
constexpr std::size_t kLongestStringAnswer = 256;
// The answer to the 1x1 image question: its id, then OK or the terminal's error.
constexpr std::string_view kImageAnswerPrefix = "Gi=31;";
constexpr std::string_view kImageAnswerOk = "OK";
// The attribute of the device attributes that tells sixel graphics.
constexpr int kSixelAttribute = 4;
// The first number of the size answers: text area, character cell.
constexpr int kTextAreaAnswer = 4;
constexpr int kCellAnswer = 6;

// The text area from a cell size and a count of cells, both positive; a terminal's answer of a
// cell too large to multiply out stays at the largest size an int holds.
int CellsInPixels(int cell, int cells) {
  const long long pixels = static_cast<long long>(cell) * cells;
  return static_cast<int>(std::min<long long>(pixels, std::numeric_limits<int>::max()));
}

// How many cells of `cell` pixels hold `pixels` pixels.
int CellsFor(int pixels, int cell) {
  return (pixels + cell - 1) / cell;
}

// Takes an answer to one of the questions into `report`; false for any other sequence.
bool TakeAnswer(std::uint8_t final_byte, std::string_view parameter_bytes, TerminalReport& report) {
  const std::optional<CsiParameters> parameters = ParseCsiParameters(parameter_bytes);
  if (!parameters) return false;
  // The device attributes may end in an empty field (kitty's do); the size answers give all
  // their numbers.
  if (final_byte == 'c' && parameters->private_marker == '>') {
    report.terminal_type = parameters->NumberOr(0, 0);
    return true;
  }
  if (final_byte == 'c' && parameters->private_marker == '?') {
    report.answered = true;
    for (std::size_t i = 1; i < parameters->fields.size(); ++i) {  // the first is the class
      if (parameters->fields[i] == kSixelAttribute) report.sixel = true;
    }
    return true;
  }
  const std::optional<std::vector<int>> numbers = parameters->AllNumbers();
  if (!numbers) return false;
  if (parameters->private_marker != '\0') return false;
  if (final_byte == 'R' && numbers->size() == 2) {
    report.cursor_row = (*numbers)[0];
    report.cursor_column = (*numbers)[1];
    return true;
  }
  if (final_byte != 't' || numbers->size() != 3) return false;
  const int kind = (*numbers)[0];
  const int height = (*numbers)[1];
  const int width = (*numbers)[2];
  if (kind == kTextAreaAnswer) {
    report.text_height = height;
    report.text_width = width;
    return true;
  }
  if (kind == kCellAnswer) {
    report.cell_height = height;
    report.cell_width = width;
    return true;
  }
  return false;
}

}  // namespace

void TerminalAnswerReader::Feed(std::uint8_t byte) {
  if (sequence_.empty()) {
    if (byte == kEscByte) {
      sequence_ += static_cast<char>(byte);
    } else {
      typed_ += static_cast<char>(byte);
    }
    return;
  }
  if (sequence_.size() == 1 && IsStringIntroducer(byte)) {
    sequence_ += static_cast<char>(byte);
    in_string_ = true;
    string_end_ = StringSequenceEnd(byte);
    string_overlong_ = false;
    return;
  }
  if (in_string_) {
    FeedString(byte);
    return;
  }
  if (sequence_.size() == 1 ? byte == '[' : IsCsiParameterByte(byte)) {
    sequence_ += static_cast<char>(byte);
    if (sequence_.size() > kLongestAnswer) Finish();
    return;
  }
  if (sequence_.size() > 1 && IsCsiFinalByte(byte)) {
    EndSequence(byte);
    return;
  }
  // Not a control sequence: what came so far was typed, and this byte starts afresh.
  Finish();
  Feed(byte);
}

// A string sequence (ESC P, X, ], ^ or _ ... ST): the image protocol's answer is taken; any
// other, or one longer than an answer, is a reply not asked for and dropped whole.
void TerminalAnswerReader::FeedString(std::uint8_t byte) {
  const StringSequenceEnd::Step step = string_end_.Feed(byte);
  if (step == StringSequenceEnd::Step::kInside) {
    if (sequence_.size() < kLongestStringAnswer) {
      sequence_ += static_cast<char>(byte);
    } else {
      string_overlong_ = true;
    }
    return;
  }
  in_string_ = false;
  if (step == StringSequenceEnd::Step::kCut) {
    // ESC right after the introducer: the Alt key was typed with it, and the ESC begins the
    // next sequence.
    if (sequence_.size() == 3) typed_ += sequence_.substr(0, 2);
    sequence_.assign(1, static_cast<char>(kEscByte));
    Feed(byte);
    return;
  }
  std::string_view body = std::string_view(sequence_).substr(2);  // after ESC and introducer
  if (byte == '\\') body.remove_suffix(1);                        // the terminator's ESC
  if (sequence_[1] == '_' && !string_overlong_ && body.starts_with(kImageAnswerPrefix)) {
    report_.kitty = body.substr(kImageAnswerPrefix.size()) == kImageAnswerOk;
  }
  sequence_.clear();
}

void TerminalAnswerReader::EndSequence(std::uint8_t final_byte) {
  const bool answer = TakeAnswer(final_byte, std::string_view(sequence_).substr(2), report_);
  if (!answer) {
    typed_ += sequence_;
    typed_ += static_cast<char>(final_byte);
  }
  sequence_.clear();
}

void TerminalAnswerReader::Finish() {
  typed_ += sequence_;
  sequence_.clear();
  in_string_ = false;
}

TerminalVerdict JudgeTerminal(const TerminalReport& report, const TerminalWindowSize& size,
                              std::string_view shown_on) {
  TerminalVerdict verdict;
  verdict.report = report;
  if (report.text_width > 0 && report.text_height > 0) {
    verdict.width = report.text_width;
    verdict.height = report.text_height;
  } else if (report.cell_width > 0 && report.cell_height > 0 && size.columns > 0 && size.rows > 0) {
    verdict.width = CellsInPixels(report.cell_width, size.columns);
    verdict.height = CellsInPixels(report.cell_height, size.rows);
  } else if (size.x_pixels > 0 && size.y_pixels > 0 && size.columns > 0 && size.rows > 0) {
    // The window's pixels may include a border: whole cells only.
    verdict.width = size.x_pixels / size.columns * size.columns;
    verdict.height = size.y_pixels / size.rows * size.rows;
  }
  if (report.cell_width > 0 && report.cell_height > 0) {
    verdict.cell_width = report.cell_width;
    verdict.cell_height = report.cell_height;
  } else if (verdict.width > 0 && size.columns > 0 && size.rows > 0) {
    verdict.cell_width = verdict.width / size.columns;
    verdict.cell_height = verdict.height / size.rows;
  }
  // kitty's protocol first: its colours are exact, sixel's are whole percents.
  verdict.protocol =
      report.kitty ? TerminalGraphicsProtocol::kKitty : TerminalGraphicsProtocol::kSixel;

  if (!report.answered) {
    verdict.reason = "the terminal did not answer";
  } else if (!report.kitty && !report.sixel) {
    verdict.reason = "the terminal shows neither sixel graphics nor kitty's graphics protocol";
  } else if (verdict.width == 0) {
    verdict.reason = "the terminal did not tell its size in pixels";
  } else if (verdict.width < kNeededWidth || verdict.height < kNeededHeight) {
    verdict.reason = std::string(shown_on) + " shows " + std::to_string(verdict.width) + "x" +
                     std::to_string(verdict.height) + " pixels, fewer than " +
                     std::to_string(kNeededWidth) + "x" + std::to_string(kNeededHeight);
    if (verdict.cell_width > 0 && verdict.cell_height > 0) {
      verdict.reason += ": make it at least " +
                        std::to_string(CellsFor(kNeededWidth, verdict.cell_width)) + "x" +
                        std::to_string(CellsFor(kNeededHeight, verdict.cell_height)) +
                        " cells (its cells are " + std::to_string(verdict.cell_width) + "x" +
                        std::to_string(verdict.cell_height) + " pixels)";
    }
  } else if (verdict.protocol == TerminalGraphicsProtocol::kKitty &&
             (verdict.cell_width == 0 || verdict.cell_height == 0)) {
    // Images are placed by cell and pixels within it.
    verdict.reason = "the terminal did not tell the size of its cells";
  } else {
    verdict.capable = true;
  }
  return verdict;
}

TerminalVerdict JudgeThroughMultiplexer(Multiplexer multiplexer, const TerminalReport& report,
                                        const TerminalWindowSize& size) {
  TerminalReport outside = report;
  outside.text_width = outside.text_height = 0;  // not asked: the pane's size is its own
  TerminalVerdict verdict = JudgeTerminal(outside, size, "its pane");
  verdict.multiplexer = multiplexer;
  const std::string inside = "inside " + std::string(MultiplexerName(multiplexer));
  if (!report.answered) {
    verdict.reason = multiplexer == Multiplexer::kTmux
                         ? inside +
                               ", whose passthrough is off: 'tmux set -g allow-passthrough "
                               "on' lets the graphics through"
                         : inside + ", through which the terminal outside did not answer";
  } else if (!verdict.capable) {
    verdict.reason = inside + ": " + verdict.reason;
  } else if (report.cursor_row > 1 || report.cursor_column > 1) {
    verdict.capable = false;
    verdict.reason = inside + ", whose pane begins at row " + std::to_string(report.cursor_row) +
                     ", column " + std::to_string(report.cursor_column) +
                     " of the terminal, not at its top-left corner where the images are drawn: "
                     "give dampplot a window of its own with the status line below it, or zoom "
                     "its pane";
  }
  return verdict;
}

namespace {

// Reads the answers to what was just asked until the device attributes come or the wait is
// over; what was typed meanwhile is added to `typed`.
TerminalReport ReadAnswers(ConsoleIo& io, std::string& typed) {
  const ConsoleIo::Clock::time_point deadline = io.Now() + kTerminalAnswerWait;
  TerminalAnswerReader reader;
  while (!reader.Report().answered) {
    const int byte = io.ReadByte(deadline, WatchedWindow{});
    if (byte >= 0) {
      reader.Feed(static_cast<std::uint8_t>(byte));
    } else if (byte == ConsoleIo::kInputEnd || io.Now() >= deadline) {
      break;  // an interrupt key ends a read early, not the wait
    }
  }
  reader.Finish();
  typed += reader.Typed();
  return reader.Report();
}

// The keys typed go back to the console; an answer not come may still come.
void GiveBack(GraphicsTerminal& terminal, const std::string& typed, const TerminalReport& last) {
  terminal.PutBack(typed);
  if (!last.answered) terminal.AnswerStillDue();
}

// The questions for the terminal outside a multiplexer: the cursor's place first, then those
// asked of any terminal but its text area's size.
std::string OutsideQuestions() {
  constexpr std::string_view kTextAreaQuestion = "\x1b[14t";
  static_assert(kTerminalQuestions.starts_with(kTextAreaQuestion));
  return std::string(kCursorQuestion) +
         std::string(kTerminalQuestions.substr(kTextAreaQuestion.size()));
}

}  // namespace

TerminalVerdict QueryTerminal(GraphicsTerminal& terminal, const TerminalWindowSize& size) {
  ConsoleIo& io = terminal.Io();
  std::string typed;
  if (size.multiplexer_named) {
    io.Write(kMultiplexerQuestions);
    const TerminalReport who = ReadAnswers(io, typed);
    const Multiplexer multiplexer = MultiplexerOfTerminalType(who.terminal_type);
    if (!who.answered) {
      io.Write(kCursorBack);
      GiveBack(terminal, typed, who);
      return JudgeTerminal(who, size);
    }
    if (multiplexer != Multiplexer::kNone) {
      io.Write(Passthrough(multiplexer, OutsideQuestions()) + std::string(kCursorBack));
      const TerminalReport outside = ReadAnswers(io, typed);
      GiveBack(terminal, typed, outside);
      return JudgeThroughMultiplexer(multiplexer, outside, size);
    }
    io.Write(kCursorBack);  // a terminal after all, which is asked as any other
  }
  io.Write(kTerminalQuestions);
  const TerminalReport report = ReadAnswers(io, typed);
  GiveBack(terminal, typed, report);
  return JudgeTerminal(report, size);
}

std::optional<TerminalWindowSize> SharedStandardTerminal() {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return std::nullopt;
  struct stat input {};
  struct stat output {};
  if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0) return std::nullopt;
  if (!S_ISCHR(input.st_mode) || !S_ISCHR(output.st_mode) || input.st_rdev != output.st_rdev) {
    return std::nullopt;
  }
  TerminalWindowSize found;
  found.multiplexer_named = MultiplexerNamedByEnvironment();
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return found;
  found.rows = size.ws_row;
  found.columns = size.ws_col;
  found.x_pixels = size.ws_xpixel;
  found.y_pixels = size.ws_ypixel;
  return found;
}

}  // namespace dampplot
