// dampplot's command line: -h, --help and --version answer, --hold holds, every other argument
// is named as not used.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dampplot {
namespace {

// A request option after the deciding one is neither obeyed nor listed, so {"--version", "--help"}
// leaves unused empty. Options match as whole words: "--hel", "--help=1" and "-hold" are unused.
// The first "--" disappears and turns everything after it into unused arguments, even a second
// "--".
TEST(CommandLine, TheFirstHelpOrVersionDecidesHoldIsKeptAndTheRestIsUnused) {
  using Request = CommandLineRequest;
  const struct {
    std::vector<std::string_view> args;
    Request request;
    bool hold;
    std::vector<std::string> unused;
  } cases[] = {
      {{}, Request::kRun, false, {}},
      {{"--help"}, Request::kHelp, false, {}},
      {{"-h"}, Request::kHelp, false, {}},
      {{"--version"}, Request::kVersion, false, {}},
      {{"plot", "-x", "--version"}, Request::kVersion, false, {"plot", "-x"}},
      {{"--version", "--help"}, Request::kVersion, false, {}},
      {{"--help", "--version"}, Request::kHelp, false, {}},
      {{"-h", "--version"}, Request::kHelp, false, {}},
      {{"--hold"}, Request::kRun, true, {}},
      {{"0", "--hold", "10"}, Request::kRun, true, {"0", "10"}},
      {{"--hel"}, Request::kRun, false, {"--hel"}},
      {{"--help=1"}, Request::kRun, false, {"--help=1"}},
      {{"-hold"}, Request::kRun, false, {"-hold"}},
      {{"--", "--help"}, Request::kRun, false, {"--help"}},
      {{"x", "--", "--version", "--hold", "--"},
       Request::kRun,
       false,
       {"x", "--version", "--hold", "--"}},
  };
  for (const auto& c : cases) {
    // The joined arguments label a failure, since the cases carry no names.
    std::string words;
    for (const std::string_view arg : c.args) words.append(arg).append(" ");
    const CommandLine command = ReadCommandLine(c.args);
    EXPECT_EQ(command.request, c.request) << words;
    EXPECT_EQ(command.hold, c.hold) << words;
    EXPECT_EQ(command.unused, c.unused) << words;
  }
}

TEST(CommandLine, UnusedArgumentsAreNamedWithHowTheValuesAreGiven) {
  EXPECT_EQ(UnusedArgumentsNotice({}), "");
  // The doubled backslashes keep \n as two characters in the notice, for the shell's printf to
  // turn into line ends.
  const std::string how =
      "; the values are asked for below, or piped: printf '0\\n10\\n2\\n0.5\\n0\\n3\\n' | "
      "dampplot (dampplot-png takes them as options)";
  EXPECT_EQ(UnusedArgumentsNotice({"0", "10", "2"}),
            "dampplot: arguments not used: '0' '10' '2'" + how);
  // A single argument takes the singular "argument", where the three above take "arguments".
  EXPECT_EQ(UnusedArgumentsNotice({"-x"}), "dampplot: argument not used: '-x'" + how);
}

TEST(CommandLine, VersionAndHelpTexts) {
  const std::string version = VersionText("dampplot");
  EXPECT_EQ(version.substr(0, version.find('\n')), std::string("dampplot ") + DAMPPLOT_VERSION);
  EXPECT_NE(version.find("No licence has been chosen"), std::string::npos);
  EXPECT_EQ(version.back(), '\n');

  const std::string help = HelpText();
  // Searching backwards from position 0 can match only at the start, so 0 means the text begins
  // with the usage line.
  EXPECT_EQ(help.rfind("Usage: dampplot ", 0), 0u);
  EXPECT_EQ(help.back(), '\n');
  // The spaces in " 0 " keep it from matching the zeros inside 106 or 200.
  for (const char* named : {" 0 ", "106", "200, 205, 207", "255", "--hold", "-h, --help"}) {
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
  // Graphics in the terminal: that it is asked, for how long, and the line that says why not.
  for (const char* told :
       {"asks the terminal", "at most\n1 s", "dampplot: no terminal graphics: "}) {
    // "at most\n1 s" spans a line break, so wrapping the help differently fails here even with the
    // same words.
    EXPECT_NE(help.find(told), std::string::npos) << told;
  }
  // Each line is measured without its line end and may have 79 bytes at most. Text after the last
  // line end would go unmeasured, which is why the help must end in one, as checked above.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace dampplot
