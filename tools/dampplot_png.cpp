// dampplot-png: the plot of a run as a picture, or its samples as text, without a window. The six
// values come as options; the computation and the drawing are those of the interactive program,
// on the window-less device with a console whose pauses take no time.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "devices/png/png_image.h"
#include "driver/command_line.h"
#include "driver/phase_runner.h"
#include "driver/run_steps.h"
#include "platform/console/memory_console_io.h"
#include "platform/windowless_devices.h"
#include "session/plot_session.h"
#include "tools/output_file.h"
#include "tools/png_options.h"
#include "tools/png_tool_texts.h"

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

// Everything the run needs, as the interactive program has it, but with a window that is never
// shown and a console whose input is a few keys for the splash's wait.
class PictureRun {
 public:
  explicit PictureRun(const PngOptions& options)
      : io_("   ", MemoryConsoleIo::InputKind::kPiped), devices_(io_) {
    session_.IntervalStart = options.interval_start;
    session_.IntervalEnd = options.interval_end;
    session_.Amplitude = options.amplitude;
    session_.Decay = options.decay;
    session_.ExpShift = options.exp_shift;
    session_.Frequency = options.frequency;
  }

  // The exit status of the phases: 0, or the run-time error reported on standard error.
  int Compute() {
    return Shown(phases_.Run([this] { RunStepsOf(RunPart::kComputation); }));
  }

  int Draw(bool splash) {
    int status =
        phases_.Run([this, splash] { RunStepsOf(splash ? RunPart::kSplash : RunPart::kPlot); });
    // "Graph Error" ends the program with status 0, but here no picture could be made.
    if (status == 0 && session_.GraphStatus != 0) status = kOutputFailedStatus;
    return Shown(status);
  }

  const PlotSession& Session() const { return session_; }
  const Framebuffer& Picture() const { return devices_.graph.Pixels(); }

 private:
  void RunStepsOf(RunPart part) {
    for (const PhaseStep& step : RunSteps(part)) RunStep(step, phases_, session_, platform_);
  }

  // What the console would have shown (the run-time error message, "Graph Error") is the
  // tool's diagnostic, so it goes to standard error, followed by the lines dampplot writes
  // there (the reason of the error).
  int Shown(int status) {
    const std::string& shown = io_.Output();
    if (!shown.empty()) {
      std::fwrite(shown.data(), 1, shown.size(), stderr);
      if (shown.back() != '\n') std::fputc('\n', stderr);
    }
    for (const std::string& line : io_.Messages()) std::fprintf(stderr, "%s\n", line.c_str());
    io_.ClearMessages();
    return status;
  }

  PlotSession session_;
  MemoryConsoleIo io_;
  WindowlessDevices devices_;
  Platform& platform_ = devices_.platform;
  PhaseRunner phases_{devices_.console};
};

int WriteOutput(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::string failure = WriteFileWhole(path, write);
  if (failure.empty()) return 0;
  PrintError("cannot write " + failure);
  return kOutputFailedStatus;
}

int Run(const PngOptions& options) {
  PictureRun run(options);
  // The splash shows nothing of the run's values: only the plot and the table need them.
  if (!options.splash) {
    if (const int status = run.Compute(); status != 0) return status;
  }

  if (options.table) {
    const std::string text = SampleTableText(run.Session());
    return WriteOutput("-", [&text](std::FILE* out) {
      return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    });
  }

  if (const int status = run.Draw(options.splash); status != 0) return status;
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
  if (command.options.output == "-" && !command.options.table && isatty(STDOUT_FILENO) != 0) {
    PrintError("not writing a picture onto a terminal: give -o FILE, or pipe it");
    PrintTryHelp();
    return kUsageStatus;
  }
  return Run(command.options);
}
