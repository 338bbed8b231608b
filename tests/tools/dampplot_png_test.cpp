// dampplot-png run as a process: its pictures against the window-less device's framebuffer for
// the same run, its table against the numbers computed here, and how it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/screens.h"
#include "driver/program_flow.h"
#include "numerics/real_text.h"
#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/graphics_device.h"
#include "platform/graphics/screen.h"
#include "session/sample_tables.h"
#include "tests/support/animation_reading.h"
#include "tests/support/png_reading.h"
#include "tests/support/sessions.h"
#include "tests/tools/tool_process.h"
#include "tools/png_options.h"

namespace dampplot {
namespace {

// Starts dampplot-png as a child process through RunTool and judges it by its exit status, its two
// output streams and the files left in a ScratchDirectory. What to expect is worked out in this
// process: ReferenceRun draws into a framebuffer, TypicalSession holds the numbers of the table,
// and ReadIndexedPng turns the tool's file back into palette indices to compare. Typical builds
// the command lines of the picture and table runs; its six values must stay those of
// TypicalSession, or the tool and the reference compute different curves.
const std::string kTool = DAMPPLOT_PNG_TOOL;
// Long and short options are mixed and out of their usual order, so these runs also show that the
// order does not matter. No output is chosen here: a test has to add -o or --table.
const std::vector<std::string> kTypical = {"--start", "0", "-b", "0", "--end", "10",
                                           "-A",      "2", "-c", "3", "-a",    "0.5"};

// Appends and does not replace. The parser refuses an option given twice, so adding -A 3 here
// would end in a usage error, not in a run with A 3.
std::vector<std::string> Typical(std::vector<std::string> more) {
  std::vector<std::string> args = kTypical;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The typical run drawn here, on the window-less device, as the interactive program draws it.
struct ReferenceRun {
  explicit ReferenceRun(bool splash) : io("   "), console(io), graph(screen, console) {
    EnterGraphics(session, platform);
    if (splash) {
      ShowSplash(session, platform);
    } else {
      // The screen comes before the curves: where both touch a pixel the later drawing decides its
      // colour, and the tests compare pixel by pixel.
      DrawPlotScreen(session, platform);
      DrawCurves(session, platform);
    }
  }
  PlotSession session = TypicalSession();
  // Members are initialised in the order they are declared, whatever the constructor lists: io has
  // to come before console, console and screen before graph, and console and graph before
  // platform.
  MemoryConsoleIo io;
  Console console;
  HeadlessScreen screen;
  GraphicsDevice graph;
  Platform platform{console, graph};
};

// A newline at the end adds no empty line: "a\nb\n" and "a\nb" both give two lines, so a test that
// cares about the last newline checks it on the text itself.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int CountColour(const Framebuffer& frame, std::uint8_t colour) {
  int count = 0;
  for (const std::uint8_t pixel : frame.pixels) count += pixel == colour ? 1 : 0;
  return count;
}

TEST(DampplotPng, TableHoldsTheSamplesAndTheRangeInTheLabelForm) {
  const ToolResult run = RunTool(kTool, Typical({"--table"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  // The program, the six values and the range as comments; the header row; the samples.
  constexpr std::size_t kComments = 1 + 6 + 2;
  ASSERT_EQ(lines.size(), kComments + 1u + SampleCount);
  EXPECT_EQ(run.out.back(), '\n');

  const PlotSession session = TypicalSession();
  EXPECT_EQ(lines[0].substr(0, 15), "# dampplot-png ");
  const std::vector<std::string> named(lines.begin() + 1, lines.begin() + kComments);
  EXPECT_EQ(named, (std::vector<std::string>{
                       "# start\t" + FormatReal(session.IntervalStart),
                       "# end\t" + FormatReal(session.IntervalEnd),
                       "# A\t" + FormatReal(session.Amplitude),
                       "# a\t" + FormatReal(session.Decay),
                       "# b\t" + FormatReal(session.ExpShift),
                       "# c\t" + FormatReal(session.Frequency),
                       "# YMin\t" + FormatReal(session.YMin),
                       "# YMax\t" + FormatReal(session.YMax),
                   }));
  EXPECT_EQ(lines[kComments], "x\tf1\tf2\tf3");
  for (const int i : {1, 2, 20, 100, 199, 200}) {
    EXPECT_EQ(lines[kComments + static_cast<std::size_t>(i)],
              FormatReal(session.XTable[i]) + "\t" + FormatReal(session.F1Table[i]) + "\t" +
                  FormatReal(session.F2Table[i]) + "\t" + FormatReal(session.F3Table[i]))
        << "sample " << i;
  }
  // The typical run's figures: the range runs from f2 at sample 20 to f2 at 0, 6.
  EXPECT_EQ(named[6].substr(0, 15), "# YMin\t-3.75006");
  // The text check above covers only the first digits of YMin; this one ties it exactly to the
  // sample it comes from.
  EXPECT_EQ(session.YMin, session.F2Table[20]);
  // Seven characters, "# YMax" and the tab, are cut off. The number then starts with a blank where
  // a minus sign would stand, which ReadRealText accepts.
  EXPECT_NEAR(ReadRealText(named[7].substr(7)).value.ToDouble(), 6.0, 1e-9);
  // The rows above are compared with FormatReal on both sides, which would not notice a change in
  // the form itself. These literals fix it: a blank for the sign, ten decimals and a two-digit
  // exponent.
  EXPECT_EQ(lines[kComments + 1], " 0.0000000000E+00\t 0.0000000000E+00\t" +
                                      FormatReal(session.F2Table[1]) + "\t 0.0000000000E+00");
}

TEST(DampplotPng, PictureIsTheWindowLessDevicesFramebuffer) {
  ScratchDirectory dir;
  const std::string picture = (dir.Path() / "plot.png").string();
  const ToolResult run = RunTool(kTool, Typical({"-o", picture}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");

  const ReferenceRun reference(/*splash=*/false);
  // Guards the comparison below: if drawing failed in the same way on both sides, two empty
  // pictures would match.
  ASSERT_GT(CountColour(reference.graph.Pixels(), 14), 100) << "the yellow curve was drawn";
  const std::optional<IndexedImage> image = ReadIndexedPng(picture);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, kScreenWidth);
  ASSERT_EQ(image->height, kScreenHeight);
  EXPECT_TRUE(image->pixels == std::vector<std::uint8_t>(reference.graph.Pixels().pixels.begin(),
                                                         reference.graph.Pixels().pixels.end()));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"plot.png"}) << "no temporary file is left";
}

// The README shows the typical run's plot. Compared by pixels, not bytes: its text chunks name
// the version, and another zlib may compress the same pixels otherwise.
// The README's picture is the show of the typical run as the tool writes it today: the same
// chunks, frames, delays and pixels (the compressed bytes may differ with the zlib at hand).
TEST(DampplotPng, TheReadmePictureIsTheShowTheToolWritesForTheTypicalRun) {
  ScratchDirectory dir;
  const std::string show = (dir.Path() / "show.png").string();
  ASSERT_EQ(RunTool(kTool, Typical({"--animation", "-o", show})).status, 0);
  const ReadAnimation written = ReadAnimatedPng(ReadWholeFile(show));
  // Checked before the comparison, since two files broken alike would also be equal.
  ASSERT_EQ(written.problems, std::vector<std::string>{});
  ASSERT_GT(written.frames.size(), 1u);
  // The comparison takes in each field of ReadAnimation, the texts and the sequence numbers too,
  // so a changed text chunk alone makes this fail although no pixel differs.
  EXPECT_TRUE(ReadAnimatedPng(ReadWholeFile(DAMPPLOT_README_PICTURE)) == written)
      << DAMPPLOT_README_PICTURE << " differs; after a change to the show, make it anew: "
      << "dampplot-png --start=0 --end=10 -A 2 -a 0.5 -b 0 -c 3 --animation -o "
         "docs/typical-run.png";
}

TEST(DampplotPng, SplashIsTheFinishedSplashScreen) {
  ScratchDirectory dir;
  const std::string picture = (dir.Path() / "splash.png").string();
  const ToolResult run = RunTool(kTool, Typical({"--splash", "-o", picture}));
  ASSERT_EQ(run.status, 0) << run.err;

  const ReferenceRun reference(/*splash=*/true);
  ASSERT_GT(CountColour(reference.graph.Pixels(), 4), 0) << "the red prompt was drawn";
  const std::optional<IndexedImage> image = ReadIndexedPng(picture);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(image->pixels == std::vector<std::uint8_t>(reference.graph.Pixels().pixels.begin(),
                                                         reference.graph.Pixels().pixels.end()));
}

TEST(DampplotPng, ScaleEnlargesEveryPixelToASquare) {
  ScratchDirectory dir;
  const std::string picture = (dir.Path() / "big.png").string();
  constexpr int kScale = 3;
  const ToolResult run = RunTool(kTool, Typical({"--scale", "3", "-o", picture}));
  ASSERT_EQ(run.status, 0) << run.err;

  const ReferenceRun reference(/*splash=*/false);
  const std::optional<IndexedImage> image = ReadIndexedPng(picture);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, kScreenWidth * kScale);
  ASSERT_EQ(image->height, kScreenHeight * kScale);
  int mismatches = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // Pixels lie row by row. Whole-number division maps a 3x3 block back to its source pixel:
      // columns 3, 4 and 5 all belong to column 1. Mismatches are summed so that a wrong picture
      // gives one failure, not one for each pixel.
      const std::uint8_t pixel = image->pixels[static_cast<std::size_t>(y * image->width + x)];
      mismatches += pixel != reference.graph.Pixels().At(x / kScale, y / kScale) ? 1 : 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DampplotPng, DashWritesThePictureToStandardOutput) {
  ScratchDirectory dir;
  const std::string picture = (dir.Path() / "plot.png").string();
  ASSERT_EQ(RunTool(kTool, Typical({"-o", picture})).status, 0);
  const ToolResult run = RunTool(kTool, Typical({"-o", "-"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, ReadWholeFile(picture));
  // An indexed picture of 4-bit palette indices: the header's bit depth and colour type.
  ASSERT_GT(run.out.size(), 26u);
  // The length 16 is needed because the literal holds zero bytes; without it the string would end
  // after the 8-byte signature. Then come the chunk length (13) and IHDR; width and height fill
  // bytes 16 to 23, which puts the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(run.out.substr(0, 16), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  EXPECT_EQ(run.out[24], 4);
  EXPECT_EQ(run.out[25], 3);
}

TEST(DampplotPng, AnUnwritableOutputFailsWithStatus1AndLeavesNoFile) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.Path() / "taken");
  const struct {
    std::string output;
    std::string expected_error;
  } cases[] = {
      {(dir.Path() / "missing" / "plot.png").string(), "No such file or directory"},
      // A folder is never written, nor replaced.
      {(dir.Path() / "taken").string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    const ToolResult run = RunTool(kTool, Typical({"-o", c.output}));
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err, "dampplot-png: cannot write " + c.output + ": " + c.expected_error + "\n");
    // The folder made above is the one entry allowed, so a temporary file left beside the target
    // fails the test; the next line looks inside the folder.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken"}) << c.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "taken"));
  }

  // Standard output that cannot take the picture.
  const ToolResult full = RunTool(kTool, Typical({"-o", "-"}), "/dev/full");
  // Writes to /dev/full fail for lack of space, so this shows that the tool notices a failed write
  // to a stream it did not open itself.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "dampplot-png: cannot write standard output: No space left on device\n");
}

// The lines dampplot writes for the same run, on standard error.
TEST(DampplotPng, RunTimeErrorsReportNumberPhaseAndReasonAndWriteNothing) {
  // With a 1 and b 0 the exponent is -x. 200 samples from 0 to 100 lie 100/199 apart: sample 176
  // is at 87.94, still within 88.03, and sample 177 at 176 * 100/199 = 88.4422 is the first beyond
  // it.
  const std::string kExpReason =
      "dampplot: -a*x+b is -88.442211052 at x = 88.442211052, too far from 0 for exp (about "
      "88.03 either way)\n";
  ScratchDirectory dir;
  const std::string picture = (dir.Path() / "plot.png").string();
  // Each message names the phase that stopped the run. Equal ends get through the tables and the
  // plot screen and fail only at the curves. In the last case 0 lies 1000000 / 0.01, about 100
  // million interval widths, from the start.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--start", "0", "--end", "100", "-A", "1", "-a", "1", "-b", "0", "-c", "1", "-o", picture},
       "Runtime error 205 at BuildSampleTables.\n" + kExpReason},
      {{"--start", "0", "--end", "100", "-A", "1", "-a", "1", "-b", "0", "-c", "1", "--table"},
       "Runtime error 205 at BuildSampleTables.\n" + kExpReason},
      {{"--start", "0", "--end", "10", "-A", "0", "-a", "0.5", "-b", "0", "-c", "3", "-o", picture},
       "Runtime error 200 at DrawPlotScreen.\n"
       "dampplot: f1 and f2 are 0 at every sample (is A or c 0?)\n"},
      {{"--start", "5", "--end", "5", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3", "-o", picture},
       "Runtime error 200 at DrawCurves.\n"
       "dampplot: the interval's start and end are equal\n"},
      // An interval this narrow so far left of 0 puts the vertical axis beyond 32 bits.
      {{"--start", "-1000000", "--end", "-999999.99", "-A", "2", "-a", "0", "-b", "0", "-c", "3",
        "-o", picture},
       "Runtime error 207 at DrawPlotScreen.\n"
       "dampplot: the vertical axis (x = 0) falls at pixel 45998947308, too large to make a "
       "whole number of pixels (the interval is narrow for its distance from 0)\n"},
  };
  for (const auto& c : cases) {
    const ToolResult run = RunTool(kTool, c.args);
    // "Runtime error " is 14 characters long, so the three digits after it are the number, which
    // is also the exit status.
    EXPECT_EQ(run.status, std::stoi(c.message.substr(14, 3))) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
    // The picture is not even begun when the run fails: neither the file nor a temporary one may
    // be there.
    EXPECT_TRUE(dir.Names().empty()) << c.message;
  }
}

TEST(DampplotPng, CommandLineFailuresAndHelp) {
  // Follows the message for a wrong command line (status 2). A value that cannot be read (status
  // 106) gets its one line without the usage.
  const std::string usage = std::string(PngUsage()) + "\nTry 'dampplot-png --help'.\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--start", "0", "--end", "10", "-A", "1,5", "-a", "0.5", "-b", "0", "-c", "3", "-o", "-"},
       106,
       "dampplot-png: -A: '1,5' is not a number: the decimal mark is a point\n"},
      {{"--start", "1e39", "--end", "10", "-A", "2", "-a", "0.5", "-b", "0", "-c", "3", "-o", "-"},
       106,
       "dampplot-png: --start: '1e39' is out of range: numbers go up to about 1.7E+38\n"},
      {{"--start", "0"}, 2, "dampplot-png: missing option --end\n" + usage},
      {Typical({"--colour", "red"}), 2, "dampplot-png: unknown option '--colour'\n" + usage},
      {Typical({"--table", "-o", "-"}), 2,
       "dampplot-png: --table writes text to standard output: no -o, --splash or --scale\n" +
           usage},
  };
  for (const auto& c : cases) {
    const ToolResult run = RunTool(kTool, c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    // Several cases ask for the picture on standard output; a refused command line must not send a
    // single byte there.
    EXPECT_EQ(run.out, "");
  }

  const ToolResult help = RunTool(kTool, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, PngHelp());
  EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace dampplot
