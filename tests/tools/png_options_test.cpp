// The command line of dampplot-png: the values it accepts and every way it refuses one.
#include "tools/png_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_stop.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

// Hands word lists to ParsePngCommandLine directly, without starting the tool, and checks the kind
// of the result, its exit status, its message and the options read. The lists are mostly the
// typical command line edited by TypicalWith, which swaps or adds pairs, and Without, which takes
// a pair out; tables of cases then go through Parse one by one. The views Parse makes point into
// the caller's strings, which are often temporaries gone by the time the result is checked, so the
// result must keep its own text.
PngCommandLine Parse(const std::vector<std::string>& words) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  return ParsePngCommandLine(args);
}

// The typical run with `replaced` swapped in for the option it names (or appended).
std::vector<std::string> TypicalWith(const std::vector<std::string>& replaced = {}) {
  // Options and values strictly alternate, options at even places. The loops here and in Without
  // step by two and rely on it.
  std::vector<std::string> words = {"--start", "0",  "--end", "10", "-A", "2",  "-a",
                                    "0.5",     "-b", "0",     "-c", "3",  "-o", "plot.png"};
  // Read in pairs, and an odd word at the end is dropped without notice, so a lone flag has to be
  // added by the caller. Writing r + 1 < size() keeps an empty list from wrapping below zero, as
  // size() - 1 would.
  for (std::size_t r = 0; r + 1 < replaced.size(); r += 2) {
    bool found = false;
    for (std::size_t w = 0; w + 1 < words.size(); w += 2) {
      if (words[w] == replaced[r]) {
        words[w + 1] = replaced[r + 1];
        found = true;
      }
    }
    // For -o - --scale 16, "-" takes the place of plot.png, while --scale 16 is added at the end
    // because the typical line has no --scale.
    if (!found) words.insert(words.end(), {replaced[r], replaced[r + 1]});
  }
  return words;
}

// Takes out the first pair that starts with the option; words without it come back unchanged. A
// lone flag may stand at the end, but one further forward would shift the pairs after it to odd
// places, where they are not found. With a lone -c added at the end, the pair -c 3 goes and the
// lone one stays.
std::vector<std::string> Without(std::vector<std::string> words, const std::string& option) {
  for (std::size_t w = 0; w + 1 < words.size(); w += 2) {
    if (words[w] == option) {
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(w),
                  words.begin() + static_cast<std::ptrdiff_t>(w + 2));
      break;
    }
  }
  return words;
}

TEST(PngOptions, TheTypicalRun) {
  const PngCommandLine command = Parse(TypicalWith());
  ASSERT_EQ(command.kind, PngCommandLine::Kind::kRun) << command.error;
  EXPECT_EQ(command.ExitStatus(), 0);
  const PngOptions& o = command.options;
  // These values are exact in binary, so the doubles can be compared without a tolerance.
  EXPECT_EQ(o.interval_start.ToDouble(), 0.0);
  EXPECT_EQ(o.interval_end.ToDouble(), 10.0);
  EXPECT_EQ(o.amplitude.ToDouble(), 2.0);
  EXPECT_EQ(o.decay.ToDouble(), 0.5);
  EXPECT_EQ(o.exp_shift.ToDouble(), 0.0);
  EXPECT_EQ(o.frequency.ToDouble(), 3.0);
  EXPECT_EQ(o.output, "plot.png");
  EXPECT_EQ(o.scale, 1);
  EXPECT_FALSE(o.table);
  EXPECT_FALSE(o.splash);
}

// Each value is read as the dialogue reads a typed answer, so it is the same Real.
TEST(PngOptions, ValuesAreReadInTheDialoguesSyntax) {
  const char* const texts[] = {"-0.5",  "+2",   "5.",         ".5",   ".",     "1e$A",
                               "1E-10", "  -5", "123456.789", "1e38", "5e-63", "-1e-45"};
  for (const char* text : texts) {
    // Some of the texts start with a minus sign: the word after -a is its value even when it looks
    // like an option.
    const PngCommandLine command = Parse(TypicalWith({"-a", text}));
    ASSERT_EQ(command.kind, PngCommandLine::Kind::kRun) << text << ": " << command.error;
    const RealTextResult read = ReadRealText(text);
    ASSERT_TRUE(read.ok) << text;
    EXPECT_EQ(command.options.decay, read.value) << text;
  }
  // The loop compares the parser with ReadRealText, so an error common to both would pass. These
  // two lines state values outright: $A is hexadecimal for 10, which makes 1e10.
  EXPECT_EQ(Parse(TypicalWith({"-a", "1e$A"})).options.decay.ToDouble(), 1e10);
  // The smallest positive Real is 2^-128, about 2.9E-39. A number closer to 0 is accepted and
  // becomes 0, unlike one that is too large.
  EXPECT_TRUE(Parse(TypicalWith({"-a", "-1e-45"})).options.decay.IsZero());
}

// A value that is not a number, and one out of range, are told apart, each in the words
// dampplot gives for a typed value.
TEST(PngOptions, AValueThatIsNotAWholeNumberNamesItsOptionAndWhyWithStatus106) {
  const std::string sixty_four_zeros_then_5 = std::string(64, '0') + "5";
  const std::string not_a_number = "' is not a number (numbers are written as 2, -0.5 or 1.5E-3)";
  const std::string too_large = "' is out of range: numbers go up to about 1.7E+38";
  // Two limits meet here. 1.71e38 is just above the largest Real, about 1.7014E+38, and 5e63 has
  // an allowed exponent but is far too large; 5e-64 is refused for its exponent alone, before its
  // size matters. The 64 zeros and a 5 make 65 characters, one more than the longest number
  // accepted.
  const struct {
    const char* option;
    std::string text;
    std::string why;  // after the option's name and the quoted text
  } cases[] = {
      {"--start", "1,5", "' is not a number: the decimal mark is a point"},
      {"--end", "1.5x", not_a_number},
      {"-A", "5e+x", not_a_number},
      {"-a", "+", not_a_number},
      {"-b", "1e39", too_large},
      {"-c", "1.71e38", too_large},
      {"-A", "5e63", too_large},
      {"-A", "5e-64", "' is out of range: the exponent after E lies from -63 to 63"},
      {"-A", "5 x", not_a_number},
      {"-A", "5 ", not_a_number},
      {"-A", "", not_a_number},
      {"-A", "   ", not_a_number},
      {"-A", "0x10", not_a_number},
      {"-A", "inf", not_a_number},
      {"-A", "1e", not_a_number},
      {"-A", sixty_four_zeros_then_5, not_a_number},  // longer than one number
  };
  for (const auto& c : cases) {
    const PngCommandLine command = Parse(TypicalWith({c.option, c.text}));
    EXPECT_EQ(command.kind, PngCommandLine::Kind::kNotANumber) << c.option << " '" << c.text << "'";
    EXPECT_EQ(command.ExitStatus(), kInvalidNumericFormat);
    // The texts in why begin with the quote that closes the value, so the message is put together
    // without one.
    EXPECT_EQ(command.error, std::string(c.option) + ": '" + c.text + c.why);
  }
  // Sixty-three zeros and a 5 fit in one number.
  const PngCommandLine fits = Parse(TypicalWith({"-A", std::string(63, '0') + "5"}));
  ASSERT_EQ(fits.kind, PngCommandLine::Kind::kRun) << fits.error;
  EXPECT_EQ(fits.options.amplitude.ToDouble(), 5.0);
}

TEST(PngOptions, UsageErrorsHaveStatus2AndSayWhatIsWrong) {
  const std::vector<std::string> typical = TypicalWith();
  // Works on a fresh copy at each call, so the cases do not affect one another.
  auto with_tail = [&typical](std::vector<std::string> tail) {
    std::vector<std::string> words = typical;
    words.insert(words.end(), tail.begin(), tail.end());
    return words;
  };
  // One error is reported even where several apply: the empty line names --start alone. An option
  // may be shortened while it stays unambiguous: --st and --sc are accepted, --s fits three names,
  // and --starts is longer than any. After -- a word is no longer an option, so -A there is an
  // unexpected argument. A second --start without a value is told as a missing value, not as a
  // repetition.
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{}, "missing option --start"},
      {Without(typical, "--start"), "missing option --start"},
      {Without(typical, "--end"), "missing option --end"},
      {Without(typical, "-A"), "missing option -A"},
      {Without(typical, "-a"), "missing option -a"},
      {Without(typical, "-b"), "missing option -b"},
      {Without(typical, "-c"), "missing option -c"},
      {Without(typical, "-o"), "missing option -o (or --table)"},
      {with_tail({"--bogus"}), "unknown option '--bogus'"},
      {with_tail({"-C", "3"}), "unknown option '-C'"},
      {with_tail({"plot2.png"}), "unexpected argument 'plot2.png'"},
      {with_tail({"--", "-A", "2"}), "unexpected argument '-A'"},
      {with_tail({"--start=0"}), "option --start given twice"},
      {with_tail({"--s=0"}), "ambiguous option '--s' (--start, --splash, --scale)"},
      {with_tail({"--s"}), "ambiguous option '--s' (--start, --splash, --scale)"},
      {with_tail({"--st=0", "--sc=2"}), "option --start given twice"},
      {with_tail({"--starts=0"}), "unknown option '--starts=0'"},
      {with_tail({"--table=1"}), "option --table takes no value"},
      {with_tail({"--splash=yes"}), "option --splash takes no value"},
      {with_tail({"--output"}), "option --output needs a value"},
      {with_tail({"-x"}), "unknown option '-x'"},
      {with_tail({"--scale"}), "option --scale needs a value"},
      {with_tail({"--start"}), "option --start needs a value"},
      {Without(with_tail({"-c"}), "-c"), "option -c needs a value"},
      {with_tail({"-A", "2"}), "option -A given twice"},
      {with_tail({"-o", "other.png"}), "option -o given twice"},
      {with_tail({"--splash", "--splash"}), "option --splash given twice"},
      {with_tail({"--scale", "2", "--scale", "2"}), "option --scale given twice"},
      {TypicalWith({"-o", ""}), "option -o needs a file name, or - for standard output"},
      {with_tail({"--table"}),
       "--table writes text to standard output: no -o, --splash or --scale"},
      {with_tail({"--animation", "--splash"}),
       "--animation writes the whole show to a file: no --table or --splash"},
      {Without(with_tail({"--animation", "--table"}), "-o"),
       "--animation writes the whole show to a file: no --table or --splash"},
      {{"--splash", "--animation", "-o", "show.png"},
       "--animation writes the whole show to a file: no --table or --splash"},
      {Without(with_tail({"--animation"}), "-o"), "missing option -o"},
      {Without(with_tail({"--animation"}), "-c"), "missing option -c"},
      {with_tail({"--animation", "--animation"}), "option --animation given twice"},
      {with_tail({"--animation=1"}), "option --animation takes no value"},
      {with_tail({"--scale", "0"}), "--scale takes a whole number from 1 to 16, not '0'"},
      {with_tail({"--scale", "17"}), "--scale takes a whole number from 1 to 16, not '17'"},
      {with_tail({"--scale", "2x"}), "--scale takes a whole number from 1 to 16, not '2x'"},
      {with_tail({"--scale", "-2"}), "--scale takes a whole number from 1 to 16, not '-2'"},
      {with_tail({"--scale", " 2"}), "--scale takes a whole number from 1 to 16, not ' 2'"},
      {with_tail({"--scale", "99999999999"}),
       "--scale takes a whole number from 1 to 16, not '99999999999'"},
  };
  for (const auto& c : cases) {
    const PngCommandLine command = Parse(c.words);
    EXPECT_EQ(command.kind, PngCommandLine::Kind::kUsageError) << c.error;
    EXPECT_EQ(command.ExitStatus(), kUsageStatus) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
}

TEST(PngOptions, TableSplashAndScale) {
  // The -o pair has to go first, because --table together with -o is refused.
  std::vector<std::string> words = Without(TypicalWith(), "-o");
  words.push_back("--table");
  const PngCommandLine text = Parse(words);
  ASSERT_EQ(text.kind, PngCommandLine::Kind::kRun) << text.error;
  EXPECT_TRUE(text.options.table);

  words = TypicalWith({"-o", "-", "--scale", "16"});
  // Added by itself because TypicalWith takes pairs and would drop a single word.
  words.push_back("--splash");
  const PngCommandLine picture = Parse(words);
  ASSERT_EQ(picture.kind, PngCommandLine::Kind::kRun) << picture.error;
  EXPECT_TRUE(picture.options.splash);
  EXPECT_EQ(picture.options.scale, 16);
  EXPECT_EQ(picture.options.output, "-");
}

TEST(PngOptions, TheShowTakesTheSixValuesAFileAndAScale) {
  // The two words are not an option and its value, but they fill one pair: no option in the
  // typical line is called --animation, so both are added as they stand.
  const PngCommandLine show = Parse(TypicalWith({"--animation", "--scale=3"}));
  ASSERT_EQ(show.kind, PngCommandLine::Kind::kRun) << show.error;
  EXPECT_TRUE(show.options.animation);
  EXPECT_FALSE(show.options.splash);
  EXPECT_EQ(show.options.scale, 3);
  EXPECT_FALSE(Parse(TypicalWith()).options.animation);
}

// Every spelling getopt_long takes for an option means the same as the plain one.
TEST(PngOptions, OptionFormsOfTheSameValues) {
  const struct {
    std::vector<std::string> words;
    std::string option;  // the plain option the case spells
    double value;
  } cases[] = {
      {{"--start", "-1"}, "--start", -1},
      {{"--start=-1"}, "--start", -1},
      {{"--sta=-1"}, "--start", -1},
      {{"--start=1e1"}, "--start", 10},
      {{"--end", "7"}, "--end", 7},
      {{"--end=7"}, "--end", 7},
      {{"--e=7"}, "--end", 7},
      {{"-A", "-4"}, "-A", -4},
      {{"-A-4"}, "-A", -4},
      {{"-a", "-0.5"}, "-a", -0.5},
      {{"-a.25"}, "-a", 0.25},
      {{"-b", "+1"}, "-b", 1},
      {{"-b1e$A"}, "-b", 1e10},
      {{"-c", "-3"}, "-c", -3},
      {{"-c9"}, "-c", 9},
      {{"--scale=3"}, "--scale", 3},
      {{"--scale", "3"}, "--scale", 3},
      {{"--sc=3"}, "--scale", 3},
  };
  const auto value_of = [](const PngOptions& o, const std::string& option) {
    if (option == "--start") return o.interval_start.ToDouble();
    if (option == "--end") return o.interval_end.ToDouble();
    if (option == "-A") return o.amplitude.ToDouble();
    if (option == "-a") return o.decay.ToDouble();
    if (option == "-b") return o.exp_shift.ToDouble();
    if (option == "-c") return o.frequency.ToDouble();
    // Stands for --scale, and for any name not tested above: a case for another option needs its
    // own line here, or it is compared with the scale.
    return static_cast<double>(o.scale);
  };
  for (const auto& c : cases) {
    // The plain option is removed so that the case's spelling is the only one; otherwise the
    // parser would report it as given twice. For --scale there is nothing to remove, and its
    // default of 1 differs from the 3 expected.
    const std::vector<std::string> rest = Without(TypicalWith(), c.option);
    // The case's words before the others and after them: the order does not matter.
    for (const bool first : {true, false}) {
      std::vector<std::string> words = rest;
      words.insert(first ? words.begin() : words.end(), c.words.begin(), c.words.end());
      const PngCommandLine command = Parse(words);
      ASSERT_EQ(command.kind, PngCommandLine::Kind::kRun) << c.words[0] << ": " << command.error;
      EXPECT_EQ(value_of(command.options, c.option), c.value) << c.words[0];
    }
  }
}

TEST(PngOptions, OutputSpellings) {
  for (const std::vector<std::string>& spelling :
       std::vector<std::vector<std::string>>{{"-o", "out.png"},
                                             {"-oout.png"},
                                             {"--output=out.png"},
                                             {"--output", "out.png"},
                                             {"--out=out.png"}}) {
    std::vector<std::string> words = Without(TypicalWith(), "-o");
    words.insert(words.end(), spelling.begin(), spelling.end());
    const PngCommandLine command = Parse(words);
    ASSERT_EQ(command.kind, PngCommandLine::Kind::kRun) << spelling[0] << ": " << command.error;
    EXPECT_EQ(command.options.output, "out.png") << spelling[0];
  }
  // A value that looks like an option is still the value.
  const PngCommandLine dash = Parse(TypicalWith({"-o", "--table"}));
  ASSERT_EQ(dash.kind, PngCommandLine::Kind::kRun) << dash.error;
  EXPECT_EQ(dash.options.output, "--table");
  // Had --table been taken as an option, -o would have had no value and the table would be on.
  EXPECT_FALSE(dash.options.table);
}

TEST(PngOptions, TheSplashNeedsNoneOfTheSixValues) {
  const PngCommandLine bare = Parse({"--splash", "-o", "splash.png"});
  ASSERT_EQ(bare.kind, PngCommandLine::Kind::kRun) << bare.error;
  EXPECT_TRUE(bare.options.splash);
  // Values given anyway are still read, and one that is not a number still fails.
  EXPECT_EQ(Parse({"--splash", "-o", "s.png", "-A", "1,5"}).kind,
            PngCommandLine::Kind::kNotANumber);
  // A splash is still a picture and needs somewhere to go; only the six values may be left out.
  EXPECT_EQ(Parse({"--splash"}).error, "missing option -o (or --table)");
  // Without --splash every value is needed, whatever else is there.
  EXPECT_EQ(Parse({"-o", "plot.png", "--scale=2"}).error, "missing option --start");
}

TEST(PngOptions, HelpAndVersionWinOverEverythingElseTheFirstOneGiven) {
  using Kind = PngCommandLine::Kind;
  // Help wins even over an error that stands before it, so the parser cannot stop at the first
  // wrong word. Between --help and --version the earlier one counts. In the last two cases --help
  // is no option: after -o it is the file name, and the line then fails for its missing values;
  // after -- it is a plain argument.
  const struct {
    std::vector<std::string> words;
    Kind kind;
  } cases[] = {
      {{"--help"}, Kind::kHelp},
      {{"-h"}, Kind::kHelp},
      {{"--he"}, Kind::kHelp},
      {{"--bogus", "--help"}, Kind::kHelp},
      {{"-A", "1,5", "-h"}, Kind::kHelp},
      {{"--version"}, Kind::kVersion},
      {{"--v"}, Kind::kVersion},
      {{"--start", "1,5", "extra", "--version"}, Kind::kVersion},
      {{"--version", "--help"}, Kind::kVersion},
      {{"-h", "--version"}, Kind::kHelp},
      // The value of an option, not an option.
      {{"-o", "--help"}, Kind::kUsageError},
      {{"--", "--help"}, Kind::kUsageError},
  };
  for (const auto& c : cases) {
    const PngCommandLine command = Parse(c.words);
    EXPECT_EQ(command.kind, c.kind) << c.words.back();
    // Holds for the kinds in this table: help and version end with 0. A case that expects
    // kNotANumber would need its own status, 106.
    EXPECT_EQ(command.ExitStatus(), c.kind == Kind::kUsageError ? kUsageStatus : 0);
  }
  EXPECT_NE(PngHelp().find(std::string(PngUsage())), std::string::npos);
  EXPECT_NE(PngHelp().find("standard error"), std::string::npos);
}

}  // namespace
}  // namespace dampplot
