#include "devices/terminal_graphics/terminal_query.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace dampplot {
namespace {

constexpr std::uint8_t kEscape = 0x1b;
// Longer sequences are no answer to these questions.
constexpr std::size_t kLongestAnswer = 64;
// The attribute of the device attributes that tells sixel graphics.
constexpr int kSixelAttribute = 4;
// The first number of the size answers: text area, character cell.
constexpr int kTextAreaAnswer = 4;
constexpr int kCellAnswer = 6;

bool IsParameterByte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3f;
}
bool IsFinalByte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7e;
}

// The numbers of "n;n;n"; false when anything else is there.
bool ParseNumbers(std::string_view text, std::vector<int>& numbers) {
  numbers.clear();
  while (true) {
    const std::size_t semicolon = text.find(';');
    const std::string_view part = text.substr(0, semicolon);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return false;
    numbers.push_back(value);
    if (semicolon == std::string_view::npos) return true;
    text.remove_prefix(semicolon + 1);
  }
}

// The text area from a cell size and a count of cells, both positive; a terminal's answer of a
// cell too large to multiply out stays at the largest size an int holds.
int CellsInPixels(int cell, int cells) {
  const long long pixels = static_cast<long long>(cell) * cells;
  return static_cast<int>(std::min<long long>(pixels, std::numeric_limits<int>::max()));
}

}  // namespace

void TerminalAnswerReader::Feed(std::uint8_t byte) {
  if (sequence_.empty()) {
    if (byte == kEscape) {
      sequence_ += static_cast<char>(byte);
    } else {
      typed_ += static_cast<char>(byte);
    }
    return;
  }
  if (sequence_.size() == 1 ? byte == '[' : IsParameterByte(byte)) {
    sequence_ += static_cast<char>(byte);
    if (sequence_.size() > kLongestAnswer) Finish();
    return;
  }
  if (sequence_.size() > 1 && IsFinalByte(byte)) {
    EndSequence(byte);
    return;
  }
  // Not a control sequence: what came so far was typed, and this byte starts afresh.
  Finish();
  Feed(byte);
}

void TerminalAnswerReader::EndSequence(std::uint8_t final_byte) {
  const std::string_view parameters = std::string_view(sequence_).substr(2);
  std::vector<int> numbers;
  bool answer = false;
  if (final_byte == 'c' && parameters.starts_with('?') &&
      ParseNumbers(parameters.substr(1), numbers)) {
    answer = true;
    report_.answered = true;
    for (std::size_t i = 1; i < numbers.size(); ++i) {  // the first is the device class
      if (numbers[i] == kSixelAttribute) report_.sixel = true;
    }
  } else if (final_byte == 't' && ParseNumbers(parameters, numbers) && numbers.size() == 3) {
    if (numbers[0] == kTextAreaAnswer) {
      answer = true;
      report_.text_height = numbers[1];
      report_.text_width = numbers[2];
    } else if (numbers[0] == kCellAnswer) {
      answer = true;
      report_.cell_height = numbers[1];
      report_.cell_width = numbers[2];
    }
  }
  if (!answer) {
    typed_ += sequence_;
    typed_ += static_cast<char>(final_byte);
  }
  sequence_.clear();
}

void TerminalAnswerReader::Finish() {
  typed_ += sequence_;
  sequence_.clear();
}

TerminalVerdict JudgeTerminal(const TerminalReport& report, const TerminalWindowSize& size) {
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

  if (!report.answered) {
    verdict.reason = "the terminal did not answer";
  } else if (!report.sixel) {
    verdict.reason = "the terminal does not show sixel graphics";
  } else if (verdict.width == 0) {
    verdict.reason = "the terminal did not tell its size in pixels";
  } else if (verdict.width < kNeededWidth || verdict.height < kNeededHeight) {
    verdict.reason = "the terminal shows " + std::to_string(verdict.width) + "x" +
                     std::to_string(verdict.height) + " pixels, fewer than " +
                     std::to_string(kNeededWidth) + "x" + std::to_string(kNeededHeight);
  } else {
    verdict.capable = true;
  }
  return verdict;
}

TerminalVerdict QueryTerminal(ConsoleIo& io, KeySink& sink, const TerminalWindowSize& size) {
  io.Write(kTerminalQuestions);
  const ConsoleIo::Clock::time_point deadline = io.Now() + kTerminalAnswerWait;
  TerminalAnswerReader reader;
  while (!reader.Report().answered) {
    const int byte = io.ReadByte(deadline, nullptr, sink);
    if (byte >= 0) {
      reader.Feed(static_cast<std::uint8_t>(byte));
    } else if (byte == ConsoleIo::kInputEnd || io.Now() >= deadline) {
      break;  // an interrupt key ends a read early, not the wait
    }
  }
  reader.Finish();
  io.PutBack(reader.Typed());
  return JudgeTerminal(reader.Report(), size);
}

std::optional<TerminalWindowSize> SharedStandardTerminal() {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return std::nullopt;
  struct stat input {};
  struct stat output {};
  if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0) return std::nullopt;
  if (!S_ISCHR(input.st_mode) || !S_ISCHR(output.st_mode) || input.st_rdev != output.st_rdev) {
    return std::nullopt;
  }
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return TerminalWindowSize{};
  return TerminalWindowSize{size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace dampplot
