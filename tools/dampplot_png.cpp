// dampplot-png: the plot of a run as a picture, the whole show as an animated one, or the samples
// as text, without a window. The six values come as options; the computation and the drawing are
// those of the interactive program (PictureRun).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "devices/png/png_image.h"
#include "driver/command_line.h"
#include "driver/run_steps.h"
#include "driver/sample_table_text.h"
#include "pictures/picture_run.h"
#include "pictures/picture_texts.h"
#include "platform/memory/prefaulted.h"
#include "session/plot_session.h"
#include "tools/output_file.h"
#include "tools/png_options.h"

namespace dampplot {
namespace {

void PrintError(std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kPngToolName.size()), kPngToolName.data(),
               static_cast<int>(message.size()), message.data());
}

// The last line of a mistake on the command line.
void PrintTryHelp() {
  std::fprintf(stderr, "Try '%.*s --help'.\n", static_cast<int>(kPngToolName.size()),
               kPngToolName.data());
}

int WriteOutput(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::string failure = WriteFileWhole(path, write);
  if (failure.empty()) return 0;
  PrintError("cannot write " + failure);
  return kOutputFailedStatus;
}

PlotSession ValuesOf(const PngOptions& options) {
  return RunValues(options.interval_start, options.interval_end, options.amplitude, options.decay,
                   options.exp_shift, options.frequency);
}

// The show ends where the window would have stopped: a run-time error of the plot still leaves
// a file, and the tool's status is the error's, as for the still picture.
int WriteAnimation(const PngOptions& options) {
  const RecordedShow show = RecordShow(ValuesOf(options), options.scale);
  if (show.png.empty()) {
    if (show.status != 0) return show.status;
    PrintError("cannot make the animation: out of memory");
    return kOutputFailedStatus;
  }
  if (const int written = WriteOutput(options.output,
                                      [&show](std::FILE* out) {
                                        return std::fwrite(show.png.data(), 1, show.png.size(),
                                                           out) == show.png.size();
                                      });
      written != 0) {
    return written;
  }
  return show.status;
}

int Run(const PngOptions& options) {
  if (options.animation) return WriteAnimation(options);
  // The run's screen, its largest part, faulted in at once (platform/memory/prefaulted.h).
  const Prefaulted<PictureRun> prefaulted(ValuesOf(options));
  PictureRun& run = *prefaulted;
  // The splash shows nothing of the run's values: only the plot and the table need them.
  if (!options.splash) {
    if (const int status = run.Run(RunPart::kComputation); status != 0) return status;
  }

  if (options.table) {
    const std::string text = SampleTableText(run.Session());
    return WriteOutput("-", [&text](std::FILE* out) {
      return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    });
  }

  int status = run.Run(options.splash ? RunPart::kSplash : RunPart::kPlot);
  // "Graph Error" ends the program with status 0, but here no picture could be made.
  if (status == 0 && run.Session().GraphStatus != 0) status = kOutputFailedStatus;
  if (status != 0) return status;
  const std::vector<PngText> texts = PictureTexts(run.Session(), options.splash);
  return WriteOutput(options.output, [&run, &options, &texts](std::FILE* out) {
    return WritePng(run.Picture(), options.scale, out, nullptr, texts);
  });
}

}  // namespace
}  // namespace dampplot

int main(int argc, char** argv) {
  using namespace dampplot;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const PngCommandLine command = ParsePngCommandLine(args);
  switch (command.kind) {
    case PngCommandLine::Kind::kHelp:
      return PrintAnswer(kPngToolName, PngHelp());
    case PngCommandLine::Kind::kVersion:
      return PrintAnswer(kPngToolName, VersionText(kPngToolName));
    case PngCommandLine::Kind::kUsageError:
      PrintError(command.error);
      std::fprintf(stderr, "%.*s\n", static_cast<int>(PngUsage().size()), PngUsage().data());
      PrintTryHelp();
      return command.ExitStatus();
    case PngCommandLine::Kind::kNotANumber:
      PrintError(command.error);
      return command.ExitStatus();
    case PngCommandLine::Kind::kRun:
      break;
  }
  // A picture's bytes would set the terminal's state awry, as other tools know.
  if (!command.options.table && IsTerminal(command.options.output)) {
    PrintError("not writing a picture onto a terminal: give -o FILE, or pipe it");
    PrintTryHelp();
    return kUsageStatus;
  }
  return Run(command.options);
}
