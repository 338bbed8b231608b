// dampplot-png: the plot of a run as a picture, or its samples as text, without a window. The six
// values come as options; the computation and the drawing are those of the interactive program,
// on the window-less device with a console whose pauses take no time.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/screens.h"
#include "driver/plot_session.h"
#include "driver/program_flow.h"
#include "numerics/real_text.h"
#include "numerics/sample_tables.h"
#include "platform/console.h"
#include "platform/graphics_device.h"
#include "platform/memory_console_io.h"
#include "platform/platform.h"
#include "platform/png_image.h"
#include "platform/run_stop.h"
#include "platform/screen.h"
#include "tools/output_file.h"
#include "tools/png_options.h"

namespace dampplot {
namespace {

void PrintError(std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kPngToolName.size()), kPngToolName.data(),
               static_cast<int>(message.size()), message.data());
}

std::string SampleTableText(const PlotSession& session) {
  std::string text = "x\tf1\tf2\tf3\n";
  for (int i = 1; i <= SampleCount; ++i) {
    text += FormatReal(session.XTable[i]) + '\t' + FormatReal(session.F1Table[i]) + '\t' +
            FormatReal(session.F2Table[i]) + '\t' + FormatReal(session.F3Table[i]) + '\n';
  }
  text += "YMin\t" + FormatReal(session.YMin) + '\n';
  text += "YMax\t" + FormatReal(session.YMax) + '\n';
  return text;
}

// Everything the run needs, as the interactive program has it, but with a window that is never
// shown and a console whose input is a few keys for the splash's wait.
class PictureRun {
 public:
  explicit PictureRun(const PngOptions& options)
      : io_("   ", MemoryConsoleIo::InputKind::kPiped), console_(io_), graph_(screen_, console_) {
    session_.IntervalStart = options.interval_start;
    session_.IntervalEnd = options.interval_end;
    session_.Amplitude = options.amplitude;
    session_.Decay = options.decay;
    session_.ExpShift = options.exp_shift;
    session_.Frequency = options.frequency;
  }

  // The exit status of the phases: 0, or the run-time error reported on standard error.
  int Compute() {
    return InPhases([this] {
      InPhase("BuildSampleTables", [this] { BuildSampleTables(session_); });
      InPhase("BuildIntegralTable", [this] { BuildIntegralTable(session_); });
      InPhase("FindValueRange", [this] { FindValueRange(session_); });
    });
  }

  int Draw(bool splash) {
    return InPhases([this, splash] {
      InPhase("EnterGraphics", [this] { EnterGraphics(session_, platform_); });
      if (splash) {
        InPhase("ShowSplash", [this] { ShowSplash(session_, platform_); });
      } else {
        InPhase("DrawPlotScreen", [this] { DrawPlotScreen(session_, platform_); });
        InPhase("DrawCurves", [this] { DrawCurves(session_, platform_); });
      }
    });
  }

  const PlotSession& Session() const { return session_; }
  const Framebuffer& Picture() const { return graph_.Pixels(); }

 private:
  template <typename Phase>
  void InPhase(std::string_view name, Phase phase) {
    phase_ = name;
    phase();
  }

  template <typename Phases>
  int InPhases(Phases phases) {
    int status = 0;
    try {
      phases();
    } catch (const RunError& error) {
      console_.WriteRunError(error.Code(), phase_);
      status = error.Code();
    } catch (const Halt& halt) {
      // Only "Graph Error" halts here: the device could not be made ready.
      status = halt.Status() != 0 ? halt.Status() : kOutputFailedStatus;
    }
    // What the console would have shown (the run-time error message, "Graph Error") is the
    // tool's diagnostic, so it goes to standard error.
    const std::string& shown = io_.Output();
    if (!shown.empty()) {
      std::fwrite(shown.data(), 1, shown.size(), stderr);
      if (shown.back() != '\n') std::fputc('\n', stderr);
    }
    return status;
  }

  PlotSession session_;
  MemoryConsoleIo io_;
  Console console_;
  HeadlessScreen screen_;
  GraphicsDevice graph_;
  Platform platform_{console_, graph_};
  std::string_view phase_;
};

int WriteOutput(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::string failure = WriteFileWhole(path, write);
  if (failure.empty()) return 0;
  PrintError("cannot write " + failure);
  return kOutputFailedStatus;
}

int Run(const PngOptions& options) {
  PictureRun run(options);
  if (const int status = run.Compute(); status != 0) return status;

  if (options.table) {
    const std::string text = SampleTableText(run.Session());
    return WriteOutput("-", [&text](std::FILE* out) {
      return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    });
  }

  if (const int status = run.Draw(options.splash); status != 0) return status;
  return WriteOutput(options.output, [&run, &options](std::FILE* out) {
    return WritePng(run.Picture(), options.scale, out);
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
      std::fputs(PngHelp().c_str(), stdout);
      return 0;
    case PngCommandLine::Kind::kUsageError:
      PrintError(command.error);
      std::fprintf(stderr, "%.*s\n", static_cast<int>(PngUsage().size()), PngUsage().data());
      return command.ExitStatus();
    case PngCommandLine::Kind::kNotANumber:
      PrintError(command.error);
      return command.ExitStatus();
    case PngCommandLine::Kind::kRun:
      break;
  }
  return Run(command.options);
}
