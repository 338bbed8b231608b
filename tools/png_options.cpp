#include "tools/png_options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "numerics/real_text.h"

namespace dampplot {
namespace {

// What getopt_long gives for each option. Long options have codes of their own, above every
// character, so that a code names one spelling of one option.
enum Code : int {
  kShortA = 'A',
  kShortDecay = 'a',
  kShortShift = 'b',
  kShortFrequency = 'c',
  kShortOutput = 'o',
  kShortHelp = 'h',
  kStart = 256,
  kEnd,
  kOutput,
  kTable,
  kSplash,
  kScale,
  kHelp,
  kVersion,
};

constexpr char kShortOptions[] = ":A:a:b:c:o:h";
constexpr option kLongOptions[] = {
    {"start", required_argument, nullptr, kStart},
    {"end", required_argument, nullptr, kEnd},
    {"output", required_argument, nullptr, kOutput},
    {"table", no_argument, nullptr, kTable},
    {"splash", no_argument, nullptr, kSplash},
    {"scale", required_argument, nullptr, kScale},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

struct ValueOption {
  std::string_view name;
  Real PngOptions::*field;
  int short_code;
  int long_code;
};

// In the order of the dialogue, which is also the order missing ones are named in.
constexpr std::array<ValueOption, 6> kValueOptions = {{
    {"--start", &PngOptions::interval_start, 0, kStart},
    {"--end", &PngOptions::interval_end, 0, kEnd},
    {"-A", &PngOptions::amplitude, kShortA, 0},
    {"-a", &PngOptions::decay, kShortDecay, 0},
    {"-b", &PngOptions::exp_shift, kShortShift, 0},
    {"-c", &PngOptions::frequency, kShortFrequency, 0},
}};

// The name an option is told by in messages: its long name, or its short one.
std::string OptionName(int code) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (o->val == code) return std::string("--") + o->name;
  }
  return std::string("-") + static_cast<char>(code);
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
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
std::optional<Real> ReadWholeReal(std::string_view text) {
  const bool has_token = std::any_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) > 32; });
  if (!has_token) return std::nullopt;
  const RealTextResult read = ReadRealText(text);
  if (!read.ok || read.consumed != text.size()) return std::nullopt;
  return read.value;
}

std::optional<int> ReadScale(std::string_view text) {
  int scale = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, scale);
  if (error != std::errc() || stop != end || scale < 1 || scale > kMaxPngScale) return std::nullopt;
  return scale;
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

}  // namespace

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

  PngCommandLine result;
  PngOptions& options = result.options;
  std::optional<PngCommandLine> first_mistake;
  auto mistake = [&first_mistake](PngCommandLine::Kind kind, std::string error) {
    if (!first_mistake) first_mistake = Failure(kind, std::move(error));
  };
  std::optional<PngCommandLine::Kind> answer;  // help or version
  std::array<bool, kValueOptions.size()> value_given{};
  bool output_given = false;
  bool scale_given = false;

  opterr = 0;  // the messages are the tool's own
  optind = 0;  // 0, not 1: glibc starts afresh, as a second parse in one process needs
  for (int code;
       (code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
    const std::string_view value = optarg != nullptr ? std::string_view(optarg) : "";
    const auto* const value_option = std::find_if(
        kValueOptions.begin(), kValueOptions.end(),
        [code](const ValueOption& o) { return o.short_code == code || o.long_code == code; });
    if (value_option != kValueOptions.end()) {
      bool& given = value_given[static_cast<std::size_t>(value_option - kValueOptions.begin())];
      if (given)
        mistake(PngCommandLine::Kind::kUsageError,
                "option " + std::string(value_option->name) + " given twice");
      given = true;
      const std::optional<Real> number = ReadWholeReal(value);
      if (!number) {
        mistake(PngCommandLine::Kind::kNotANumber,
                std::string(value_option->name) + ": not a number: " + Quoted(value));
      } else {
        options.*(value_option->field) = *number;
      }
      continue;
    }
    switch (code) {
      case kShortHelp:
      case kHelp:
        if (!answer) answer = PngCommandLine::Kind::kHelp;
        break;
      case kVersion:
        if (!answer) answer = PngCommandLine::Kind::kVersion;
        break;
      case kTable:
      case kSplash: {
        bool& flag = code == kTable ? options.table : options.splash;
        if (flag)
          mistake(PngCommandLine::Kind::kUsageError, "option " + OptionName(code) + " given twice");
        flag = true;
        break;
      }
      case kShortOutput:
      case kOutput:
        if (output_given) {
          mistake(PngCommandLine::Kind::kUsageError, "option -o given twice");
        } else if (value.empty()) {
          mistake(PngCommandLine::Kind::kUsageError,
                  "option -o needs a file name, or - for standard output");
        }
        output_given = true;
        options.output = std::string(value);
        break;
      case kScale: {
        if (scale_given) mistake(PngCommandLine::Kind::kUsageError, "option --scale given twice");
        scale_given = true;
        const std::optional<int> scale = ReadScale(value);
        if (!scale) {
          mistake(PngCommandLine::Kind::kUsageError, "--scale takes a whole number from 1 to " +
                                                         std::to_string(kMaxPngScale) + ", not " +
                                                         Quoted(value));
        } else {
          options.scale = *scale;
        }
        break;
      }
      case ':':
        mistake(PngCommandLine::Kind::kUsageError,
                "option " + OptionName(optopt) + " needs a value");
        break;
      default:  // '?'
        if (optopt >= kStart) {
          mistake(PngCommandLine::Kind::kUsageError,
                  "option " + OptionName(optopt) + " takes no value");
        } else if (optopt != 0) {
          mistake(PngCommandLine::Kind::kUsageError,
                  "unknown option " + Quoted(std::string("-") + static_cast<char>(optopt)));
        } else {
          mistake(PngCommandLine::Kind::kUsageError,
                  UnknownLongOption(argv[static_cast<std::size_t>(optind - 1)]));
        }
        break;
    }
  }

  if (answer) {
    PngCommandLine told;
    told.kind = *answer;
    return told;
  }
  if (first_mistake) return *first_mistake;
  if (optind < argc) {
    return UsageError("unexpected argument " + Quoted(argv[static_cast<std::size_t>(optind)]));
  }
  // The splash shows none of the six values.
  if (!options.splash) {
    for (std::size_t k = 0; k < kValueOptions.size(); ++k) {
      if (!value_given[k])
        return UsageError("missing option " + std::string(kValueOptions[k].name));
    }
  }
  if (options.table) {
    if (output_given || options.splash || scale_given) {
      return UsageError("--table writes text to standard output: no -o, --splash or --scale");
    }
  } else if (!output_given) {
    return UsageError("missing option -o (or --table)");
  }
  return result;
}

std::string_view PngUsage() {
  return "usage: dampplot-png --start=X --end=X -A X -a X -b X -c X (-o FILE | --table) "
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
         "  --scale=N    every pixel becomes N x N pixels (1 to 16)\n"
         "  --table      no picture: the samples as tab-separated text on standard output:\n"
         "               '#' lines with the values and the range (YMin, YMax), a header row\n"
         "               x, f1, f2, f3, and the 200 samples\n"
         "  -h, --help   this text, and --version the version\n"
         "Errors go to standard error: a wrong option with the usage, a run-time error as\n"
         "\"Runtime error NNN at <phase>.\", the line dampplot writes.\n"
         "Exit status: 0 done; 1 the output could not be written (no file is left behind);\n"
         "2 a missing, unknown or conflicting option; 106 a value that is not a number;\n"
         "200, 205, 207 a run-time error of the computation or the plot, as in dampplot.\n"
         "A pipe or FIFO whose reader has gone ends the tool by SIGPIPE, as it does other tools\n"
         "(a shell shows 141); where SIGPIPE is ignored, that is a failed write, status 1.\n"
         "A file is written under a temporary name beside it (.FILE.XXXXXX), then renamed; a\n"
         "signal that ends the tool meanwhile (SIGTERM, SIGINT, SIGHUP, SIGXFSZ at the limit\n"
         "of ulimit -f, ...) removes it first. Only SIGKILL, which no program can catch,\n"
         "leaves it behind.\n";
}

}  // namespace dampplot
