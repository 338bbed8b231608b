// The command line of dampplot-png: the six values of a run in the dialogue's number syntax, and
// what to write (a picture of the plot or of the splash, the whole show as an animated picture,
// or the samples as text).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/sample_table_text.h"
#include "numerics/real.h"

namespace dampplot {

// Exit statuses of the command line itself (a run-time error exits with its own number).
inline constexpr int kUsageStatus = 2;
inline constexpr int kOutputFailedStatus = 1;

struct PngOptions {
  Real interval_start;
  Real interval_end;
  Real amplitude;          // A
  Real decay;              // a
  Real exp_shift;          // b
  Real frequency;          // c
  bool table = false;      // the samples as text on standard output instead of a picture
  bool splash = false;     // a picture of the splash screen instead of the plot
  bool animation = false;  // the whole show as an animated picture instead of the plot
  int scale = 1;           // each screen pixel becomes scale x scale pixels
  std::string output;      // the picture's file; "-" is standard output
};

struct PngCommandLine {
  enum class Kind {
    kRun,         // options is complete
    kHelp,        // -h or --help was given
    kVersion,     // --version was given
    kUsageError,  // missing, unknown, repeated or conflicting options: status 2 with the usage
    kNotANumber,  // one of the six values is not a number: status 106
  };
  Kind kind = Kind::kRun;
  PngOptions options;
  std::string error;  // one line naming the option, without the program name

  int ExitStatus() const;
};

// The arguments after the program's name, read by getopt_long: "--start=0" or "--start 0", "-A2"
// or "-A 2", a long option abbreviated to a prefix that names only it. The argument after an
// option that takes a value is that value, so negative numbers need no quoting ("-a -0.5").
// -h, --help and --version win over everything else, the first one given; otherwise the first
// mistake is the one told.
PngCommandLine ParsePngCommandLine(std::span<const std::string_view> args);

// A picture's scale as a command line gives it: the whole text a number from 1 to kMaxPngScale.
std::optional<int> ReadPngScale(std::string_view text);

// The usage lines, without a line end after the last.
std::string_view PngUsage();
// The whole help text, ending with a line end.
std::string PngHelp();

}  // namespace dampplot
