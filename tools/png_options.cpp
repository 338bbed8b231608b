#include "tools/png_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "numerics/real_text.h"

namespace dampplot {
namespace {

struct ValueOption {
  std::string_view name;
  Real PngOptions::*field;
};

// In the order of the dialogue, which is also the order missing ones are named in.
constexpr std::array<ValueOption, 6> kValueOptions = {{
    {"--start", &PngOptions::interval_start},
    {"--end", &PngOptions::interval_end},
    {"-A", &PngOptions::amplitude},
    {"-a", &PngOptions::decay},
    {"-b", &PngOptions::exp_shift},
    {"-c", &PngOptions::frequency},
}};

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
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
      return 0;
    case Kind::kUsageError:
      return kUsageStatus;
    case Kind::kNotANumber:
      return kInvalidNumericFormat;
  }
  return kUsageStatus;
}

PngCommandLine ParsePngCommandLine(std::span<const std::string_view> args) {
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    PngCommandLine help;
    help.kind = PngCommandLine::Kind::kHelp;
    return help;
  }

  PngCommandLine result;
  PngOptions& options = result.options;
  std::array<bool, kValueOptions.size()> value_given{};
  bool output_given = false;
  bool scale_given = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--table" || arg == "--splash") {
      bool& flag = arg == "--table" ? options.table : options.splash;
      if (flag) return UsageError("option " + std::string(arg) + " given twice");
      flag = true;
      continue;
    }

    const auto* const value_option =
        std::find_if(kValueOptions.begin(), kValueOptions.end(),
                     [arg](const ValueOption& o) { return o.name == arg; });
    const bool takes_value = value_option != kValueOptions.end() || arg == "-o" || arg == "--scale";
    if (!takes_value) return UsageError("unknown option " + Quoted(arg));
    if (i + 1 == args.size()) return UsageError("option " + std::string(arg) + " needs a value");
    const std::string_view value = args[++i];

    if (value_option != kValueOptions.end()) {
      bool& given = value_given[static_cast<std::size_t>(value_option - kValueOptions.begin())];
      if (given) return UsageError("option " + std::string(arg) + " given twice");
      given = true;
      const std::optional<Real> number = ReadWholeReal(value);
      if (!number) {
        return Failure(PngCommandLine::Kind::kNotANumber,
                       std::string(arg) + ": not a number: " + Quoted(value));
      }
      options.*(value_option->field) = *number;
    } else if (arg == "-o") {
      if (output_given) return UsageError("option -o given twice");
      if (value.empty()) return UsageError("option -o needs a file name, or - for standard output");
      output_given = true;
      options.output = std::string(value);
    } else {
      if (scale_given) return UsageError("option --scale given twice");
      scale_given = true;
      const std::optional<int> scale = ReadScale(value);
      if (!scale) {
        return UsageError("--scale takes a whole number from 1 to " + std::to_string(kMaxPngScale) +
                          ", not " + Quoted(value));
      }
      options.scale = *scale;
    }
  }

  for (std::size_t k = 0; k < kValueOptions.size(); ++k) {
    if (!value_given[k]) return UsageError("missing option " + std::string(kValueOptions[k].name));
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
  return "usage: dampplot-png --start X --end X -A X -a X -b X -c X (-o FILE | --table) "
         "[--splash] [--scale N]";
}

std::string PngHelp() {
  return std::string(PngUsage()) + "\n" +
         "Plots f1(x)=A*exp(-a*x+b)*sin(c*x), its derivative f2 and its running integral f3 over\n"
         "the interval from --start to --end, as dampplot does, and writes the finished plot\n"
         "screen as a 640x480 indexed PNG, without a window and without pauses.\n"
         "  --start, --end, -A, -a, -b, -c X  the six values, in dampplot's number syntax\n"
         "  -o FILE      the PNG file to write, replaced whole (a link is followed); a device\n"
         "               or a FIFO is written in place; - writes to standard output\n"
         "  --splash     the splash screen instead of the plot\n"
         "  --scale N    every pixel becomes N x N pixels (1 to 16)\n"
         "  --table      no picture: the 200 samples x, f1, f2, f3, then YMin and YMax, as\n"
         "               tab-separated text on standard output\n"
         "Exit status: 0 done; 1 the output could not be written (no file is left behind);\n"
         "2 a missing, unknown or conflicting option; 106 a value that is not a number;\n"
         "200, 205, 207 a run-time error of the computation or the plot, as in dampplot.\n"
         "A pipe or FIFO whose reader has gone ends the tool by SIGPIPE, as it does other tools\n"
         "(a shell shows 141); where SIGPIPE is ignored, that is a failed write, status 1.\n";
}

}  // namespace dampplot
