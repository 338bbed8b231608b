// The command line of dampplot: the program takes its values from the dialogue alone, but
// answers -h/--help and --version as programs do, keeps a menu's terminal open with --hold, and
// says so when it is given arguments it does not use.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dampplot {

enum class CommandLineRequest { kRun, kHelp, kVersion };

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::kRun;
  // --hold: on an end other than the normal one, wait for Enter before the process ends.
  bool hold = false;
  // Every other argument, in order: it changes nothing about the run.
  std::vector<std::string> unused;
};

// The arguments after the program's name. The first -h, --help or --version decides; "--" ends
// the options, so what follows it is unused like any other argument.
CommandLine ReadCommandLine(std::span<const std::string_view> args);

// The line that tells arguments are not used, and how the values are given instead; empty when
// every argument was used.
std::string UnusedArgumentsNotice(const std::vector<std::string>& unused);

// Each ends with a line end.
std::string HelpText();
std::string VersionText(std::string_view program);

// The status of a help or version text that could not be written.
inline constexpr int kUnwrittenAnswerStatus = 1;

// Writes a help or version text to standard output: status 0, or kUnwrittenAnswerStatus with one
// line on standard error when it could not be written whole (a closed or full output).
int PrintAnswer(std::string_view program, const std::string& text);

}  // namespace dampplot
