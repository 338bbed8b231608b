#include "tools/png_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "base/run_stop.h"
#include "base/shown_text.h"
#include "devices/png/png_image.h"
#include "driver/run_error_reasons.h"
#include "numerics/real_text.h"

namespace dampplot {
namespace {

// Long options have codes of their own, above every character, so that a code names one spelling
// of one option.
enum Code : int {
  kStart = 256,
  kEnd,
  kOutput,
  kTable,
  kSplash,
  kAnimation,
  kScale,
  kHelp,
  kVersion,
};

// What getopt_long is told; what each option does is the table of rules below.
constexpr char kShortOptions[] = ":A:a:b:c:o:h";
constexpr option kLongOptions[] = {
    {"start", required_argument, nullptr, kStart},
    {"end", required_argument, nullptr, kEnd},
    {"output", required_argument, nullptr, kOutput},
    {"table", no_argument, nullptr, kTable},
    {"splash", no_argument, nullptr, kSplash},
    {"animation", no_argument, nullptr, kAnimation},
    {"scale", required_argument, nullptr, kScale},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The name an option is told by in messages: its long name, or its short one.
std::string OptionName(int code) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (o->val == code) return std::string("--") + o->name;
  }
  return std::string("-") + static_cast<char>(code);
}

// What the command line gave, as a message quotes it.
std::string Quoted(std::string_view text) {
  return "'" + Shown(text) + "'";
}

// A long option getopt_long did not take: unknown, or a prefix of more than one name.
std::string UnknownLongOption(std::string_view arg) {
  std::string_view name = arg.substr(2);  // without the dashes
  name = name.substr(0, name.find('='));
  std::string candidates;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (!name.empty() && std::string_view(o->name).starts_with(name)) {
      candidates += (candidates.empty() ? "--" : ", --") + std::string(o->name);
    }
  }
  if (candidates.find(',') != std::string::npos) {
    return "ambiguous option " + Quoted(std::string("--").append(name)) + " (" + candidates + ")";
  }
  return "unknown option " + Quoted(arg);
}

// The dialogue's number syntax, but the whole text must be the number: the dialogue would leave
// the rest of a line unread, and an option has nothing after it to read it. A text with nothing
// but blanks is no answer either (the dialogue would wait for another line).
TokenValue ReadWholeReal(std::string_view text) {
  const bool has_token = std::any_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) > 32; });
  if (!has_token) return {Real(), RealTextFault::kNotANumber};
  const RealTextResult read = ReadRealText(text);
  if (read.ok && read.consumed != text.size()) return {Real(), RealTextFault::kNotANumber};
  return {read.value, read.fault};
}

PngCommandLine Failure(PngCommandLine::Kind kind, std::string error) {
  PngCommandLine result;
  result.kind = kind;
  result.error = std::move(error);
  return result;
}

PngCommandLine UsageError(std::string error) {
  return Failure(PngCommandLine::Kind::kUsageError, std::move(error));
}

// The command line read so far: the options, the names given, the answer asked for and the
// first mistake, which is the one told.
struct OptionsRead {
  PngOptions options;
  std::vector<std::string_view> given;  // by the names messages use ("-o" for --output too)
  std::optional<PngCommandLine::Kind> answer;
  std::optional<PngCommandLine> mistake;

  void Mistake(PngCommandLine::Kind kind, std::string error) {
    if (!mistake) mistake = Failure(kind, std::move(error));
  }
  bool Given(std::string_view name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
  }
  // Notes `name` as given; a second time is a mistake.
  void Note(std::string_view name) {
    if (Given(name)) {
      Mistake(PngCommandLine::Kind::kUsageError, "option " + std::string(name) + " given twice");
    }
    given.emplace_back(name);
  }
};

struct OptionRule;
using OptionHandler = void (*)(OptionsRead& read, const OptionRule& rule, std::string_view value);

// What one option does: its handler, and the field of PngOptions it fills.
struct OptionRule {
  int code;          // getopt_long's: the character, or the long option's code
  const char* name;  // as messages name it
  OptionHandler handle;
  Real PngOptions::*value = nullptr;  // one of the six values of the run
  bool PngOptions::*flag = nullptr;
};

void ReadValue(OptionsRead& read, const OptionRule& rule, std::string_view text) {
  read.Note(rule.name);
  const TokenValue number = ReadWholeReal(text);
  if (number.fault != RealTextFault::kNone) {
    read.Mistake(PngCommandLine::Kind::kNotANumber,
                 std::string(rule.name) + ": " + NotANumberReason(text, number.fault));
  } else {
    read.options.*(rule.value) = number.value;
  }
}

void SetFlag(OptionsRead& read, const OptionRule& rule, std::string_view) {
  read.Note(rule.name);
  read.options.*(rule.flag) = true;
}

void ReadOutput(OptionsRead& read, const OptionRule& rule, std::string_view path) {
  if (read.Given(rule.name)) {
    read.Mistake(PngCommandLine::Kind::kUsageError, "option -o given twice");
  } else if (path.empty()) {
    read.Mistake(PngCommandLine::Kind::kUsageError,
                 "option -o needs a file name, or - for standard output");
  }
  read.given.emplace_back(rule.name);
  read.options.output = std::string(path);
}

void ReadScaleOption(OptionsRead& read, const OptionRule& rule, std::string_view text) {
  read.Note(rule.name);
  if (const std::optional<int> scale = ReadPngScale(text)) {
    read.options.scale = *scale;
  } else {
    read.Mistake(PngCommandLine::Kind::kUsageError, "--scale takes a whole number from 1 to " +
                                                        std::to_string(kMaxPngScale) + ", not " +
                                                        Quoted(text));
  }
}

void AnswerHelp(OptionsRead& read, const OptionRule&, std::string_view) {
  if (!read.answer) read.answer = PngCommandLine::Kind::kHelp;
}

void AnswerVersion(OptionsRead& read, const OptionRule&, std::string_view) {
  if (!read.answer) read.answer = PngCommandLine::Kind::kVersion;
}

// The six values come first, in the order of the dialogue, which is also the order missing ones
// are named in.
constexpr std::size_t kValueRules = 6;
constexpr OptionRule kRules[] = {
    {kStart, "--start", ReadValue, &PngOptions::interval_start},
    {kEnd, "--end", ReadValue, &PngOptions::interval_end},
    {'A', "-A", ReadValue, &PngOptions::amplitude},
    {'a', "-a", ReadValue, &PngOptions::decay},
    {'b', "-b", ReadValue, &PngOptions::exp_shift},
    {'c', "-c", ReadValue, &PngOptions::frequency},
    {'o', "-o", ReadOutput},
    {kOutput, "-o", ReadOutput},
    {kTable, "--table", SetFlag, nullptr, &PngOptions::table},
    {kSplash, "--splash", SetFlag, nullptr, &PngOptions::splash},
    {kAnimation, "--animation", SetFlag, nullptr, &PngOptions::animation},
    {kScale, "--scale", ReadScaleOption},
    {'h', "-h", AnswerHelp},
    {kHelp, "--help", AnswerHelp},
    {kVersion, "--version", AnswerVersion},
};

// An option getopt_long did not take, or one it took without the value it needs.
std::string Refused(int code, const char* arg) {
  if (code == ':') return "option " + OptionName(optopt) + " needs a value";
  if (optopt >= kStart) return "option " + OptionName(optopt) + " takes no value";
  if (optopt != 0) return "unknown option " + Quoted(std::string("-") + static_cast<char>(optopt));
  return UnknownLongOption(arg);
}

// What the options ask for once they are all read: the values they need, and no conflict.
PngCommandLine Checked(OptionsRead& read) {
  if (read.options.animation && (read.options.table || read.options.splash)) {
    return UsageError("--animation writes the whole show to a file: no --table or --splash");
  }
  // The splash shows none of the six values.
  if (!read.options.splash) {
    for (std::size_t k = 0; k < kValueRules; ++k) {
      if (!read.Given(kRules[k].name))
        return UsageError("missing option " + std::string(kRules[k].name));
    }
  }
  const bool output_given = read.Given("-o");
  if (read.options.table) {
    if (output_given || read.options.splash || read.Given("--scale")) {
      return UsageError("--table writes text to standard output: no -o, --splash or --scale");
    }
  } else if (!output_given) {
    return UsageError(read.options.animation ? "missing option -o"
                                             : "missing option -o (or --table)");
  }
  PngCommandLine result;
  result.options = read.options;
  return result;
}

}  // namespace

std::optional<int> ReadPngScale(std::string_view text) {
  int scale = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, scale);
  if (error != std::errc() || stop != end || scale < 1 || scale > kMaxPngScale) return std::nullopt;
  return scale;
}

int PngCommandLine::ExitStatus() const {
  switch (kind) {
    case Kind::kRun:
    case Kind::kHelp:
    case Kind::kVersion:
      return 0;
    case Kind::kUsageError:
      return kUsageStatus;
    case Kind::kNotANumber:
      return kInvalidNumericFormat;
  }
  return kUsageStatus;
}

PngCommandLine ParsePngCommandLine(std::span<const std::string_view> args) {
  // getopt_long wants the C form, which it may reorder: its own copy.
  std::vector<std::string> words = {std::string(kPngToolName)};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv(words.size() + 1, nullptr);
  std::transform(words.begin(), words.end(), argv.begin(), [](std::string& w) { return w.data(); });
  const int argc = static_cast<int>(words.size());

  OptionsRead read;
  opterr = 0;  // the messages are the tool's own
  optind = 0;  // 0, not 1: glibc starts afresh, as a second parse in one process needs
  for (int code;
       (code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
    const auto* const rule = std::find_if(std::begin(kRules), std::end(kRules),
                                          [code](const OptionRule& r) { return r.code == code; });
    if (rule == std::end(kRules)) {
      read.Mistake(PngCommandLine::Kind::kUsageError,
                   Refused(code, argv[static_cast<std::size_t>(optind - 1)]));
    } else {
      rule->handle(read, *rule, optarg != nullptr ? std::string_view(optarg) : "");
    }
  }

  if (read.answer) {
    PngCommandLine told;
    told.kind = *read.answer;
    return told;
  }
  if (read.mistake) return *read.mistake;
  if (optind < argc) {
    return UsageError("unexpected argument " + Quoted(argv[static_cast<std::size_t>(optind)]));
  }
  return Checked(read);
}

std::string_view PngUsage() {
  return "usage: dampplot-png --start=X --end=X -A X -a X -b X -c X (-o FILE | --table) "
         "[--scale=N]\n"
         "   or: dampplot-png --start=X --end=X -A X -a X -b X -c X --animation -o FILE "
         "[--scale=N]\n"
         "   or: dampplot-png --splash -o FILE [--scale=N]";
}

std::string PngHelp() {
  return std::string(PngUsage()) + "\n" +
         "Plots f1(x)=A*exp(-a*x+b)*sin(c*x), its derivative f2 and its running integral f3 over\n"
         "the interval from --start to --end, as dampplot does, and writes the finished plot\n"
         "screen as a 640x480 indexed PNG, without a window and without pauses.\n"
         "  --start=X, --end=X, -A X, -a X, -b X, -c X\n"
         "               the six values, in dampplot's number syntax (-a -0.5 needs no quotes)\n"
         "  -o, --output=FILE\n"
         "               the PNG file to write, replaced whole (a link is followed); a device\n"
         "               or a FIFO is written in place; - writes to standard output\n"
         "  --splash     the splash screen instead of the plot; needs none of the six values\n"
         "  --animation  the whole show instead of the plot, as an animated PNG played once:\n"
         "               the splash with its sweep, the plot screen and the curves stroke by\n"
         "               stroke, each frame shown as long as the window shows it, ending on\n"
         "               the finished plot; a viewer without animation shows the splash\n"
         "  --scale=N    every pixel becomes N x N pixels (1 to 16)\n"
         "  --table      no picture: the samples as tab-separated text on standard output:\n"
         "               '#' lines with the values and the range (YMin, YMax), a header row\n"
         "               x, f1, f2, f3, and the 200 samples\n"
         "  -h, --help   this text\n"
         "  --version    the version\n"
         "Errors go to standard error: a wrong option with the usage, a run-time error as\n"
         "\"Runtime error NNN at <phase>.\" and its reason, the lines dampplot writes.\n"
         "Exit status: 0 done; 1 the output could not be written (no file is left behind);\n"
         "2 a missing, unknown or conflicting option, or -o onto a terminal (-o -, /dev/tty,\n"
         "...); 106 a value that is not a number, or one out of range;\n"
         "200, 205, 207 a run-time error of the computation or the plot, as in dampplot;\n"
         "with --animation an error of the plot still writes the show up to where the\n"
         "window stops.\n"
         "A pipe or FIFO whose reader has gone ends the tool by SIGPIPE, as it does other tools\n"
         "(a shell shows 141); where SIGPIPE is ignored, that is a failed write, status 1.\n"
         "A file is written under a temporary name beside it (.FILE.XXXXXX), then renamed; a\n"
         "signal that ends the tool meanwhile (SIGTERM, SIGINT, SIGHUP, SIGXFSZ at the limit\n"
         "of ulimit -f, ...) removes it first. Only SIGKILL, which no program can catch,\n"
         "leaves it behind.\n"
         "Full documentation: man dampplot-png\n"
         "  (in the source tree: man packaging/dampplot-png.1)\n";
}

}  // namespace dampplot
