#include "pictures/picture_run.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "pictures/picture_texts.h"

namespace dampplot {

PictureRun::PictureRun(PlotSession values, AnimatedPng* animation)
    // A few keys for the waits of the splash and the end; the run reads no line.
    : session_(std::move(values)),
      io_("   ", MemoryConsoleIo::InputKind::kPiped),
      console_(io_),
      recording_(animation != nullptr ? std::make_unique<AnimationScreen>(io_, *animation)
                                      : nullptr),
      graph_(recording_ ? static_cast<Screen&>(*recording_) : headless_, console_) {}

int PictureRun::Run(RunPart part) {
  return Shown(phases_.Run([this, part] {
    for (const PhaseStep& step : RunSteps(part)) RunStep(step, phases_, session_, platform_);
  }));
}

void PictureRun::PressKey() {
  if (recording_) recording_->Flush();
  io_.AdvanceClock(kKeyPressStandIn);
}

// What the console would have shown (the run-time error message, "Graph Error") is the tool's
// diagnostic, so it goes to standard error, followed by the lines dampplot writes there.
int PictureRun::Shown(int status) {
  const std::string& shown = io_.Output();
  if (!shown.empty()) {
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    if (shown.back() != '\n') std::fputc('\n', stderr);
  }
  for (const std::string& line : io_.Messages()) std::fprintf(stderr, "%s\n", line.c_str());
  io_.ClearMessages();
  return status;
}

RecordedShow RecordShow(const PlotSession& values, int scale) {
  // Some screens' worth of pixels: on the heap, not in a frame of the stack.
  const auto animation = std::make_unique<AnimatedPng>(scale);
  const auto run = std::make_unique<PictureRun>(values, animation.get());
  RecordedShow show;
  // The computation comes before the first window: when it fails, nothing is shown.
  show.status = run->Run(RunPart::kComputation);
  if (show.status != 0) return show;
  show.status = run->Run(RunPart::kSplash);
  const auto splash = std::make_unique<Framebuffer>(run->Picture());
  if (show.status == 0) {
    run->PressKey();
    show.status = run->Run(RunPart::kPlot);
  }
  run->PressKey();
  show.png = animation->Finish(*splash, run->Now(), PictureTexts(run->Session(), false));
  return show;
}

}  // namespace dampplot
