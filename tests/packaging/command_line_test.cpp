// dampplot's command line: --help and --version answer, every other argument is ignored.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dampplot {
namespace {

TEST(CommandLine, TheFirstHelpOrVersionDecidesAndEverythingElseIsIgnored) {
  using Request = CommandLineRequest;
  const struct {
    std::vector<std::string_view> args;
    Request request;
  } cases[] = {
      {{}, Request::kRun},
      {{"--help"}, Request::kHelp},
      {{"--version"}, Request::kVersion},
      {{"plot", "-x", "--version"}, Request::kVersion},
      {{"--version", "--help"}, Request::kVersion},
      {{"--help", "--version"}, Request::kHelp},
      {{"-h"}, Request::kRun},
      {{"--hel"}, Request::kRun},
      {{"--help=1"}, Request::kRun},
      {{"--", "--help"}, Request::kRun},
      {{"x", "--", "--version"}, Request::kRun},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const std::string_view arg : c.args) words.append(arg).append(" ");
    EXPECT_EQ(ReadCommandLine(c.args), c.request) << words;
  }
}

TEST(CommandLine, VersionAndHelpTexts) {
  const std::string version = VersionText("dampplot");
  EXPECT_EQ(version.substr(0, version.find('\n')), std::string("dampplot ") + DAMPPLOT_VERSION);
  EXPECT_NE(version.find("No licence has been chosen"), std::string::npos);
  EXPECT_EQ(version.back(), '\n');

  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: dampplot ", 0), 0u);
  EXPECT_EQ(help.back(), '\n');
  for (const char* status : {" 0 ", "106", "200, 205, 207", "255"}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
  // Graphics in the terminal: that it is asked, for how long, and the line that says why not.
  for (const char* told :
       {"asks the terminal", "at most\n1 s", "dampplot: no terminal graphics: "}) {
    EXPECT_NE(help.find(told), std::string::npos) << told;
  }
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace dampplot
