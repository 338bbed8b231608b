// The command line of dampplot: the program takes no arguments, but answers --help and --version
// as programs do, and ignores every other argument.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace dampplot {

enum class CommandLineRequest { kRun, kHelp, kVersion };

// The arguments after the program's name. The first --help or --version decides; "--" ends the
// options, so what follows it is ignored like any other argument.
CommandLineRequest ReadCommandLine(std::span<const std::string_view> args);

// Each ends with a line end.
std::string HelpText();
std::string VersionText(std::string_view program);

// Writes a help or version text to standard output: status 0, or 1 with one line on standard
// error when it could not be written whole (a closed or full output).
int PrintAnswer(std::string_view program, const std::string& text);

}  // namespace dampplot
