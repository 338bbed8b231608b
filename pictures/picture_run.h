// A run of dampplot for pictures, without a window: the six values given, the computation and
// the drawing those of the interactive program, on a console whose pauses take no time. Its
// screen shows nothing, or records what the window would have shown, and when, as the frames of
// an animated PNG (the show).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "devices/animation/animation_screen.h"
#include "devices/png/animated_png.h"
#include "driver/phase_runner.h"
#include "driver/run_steps.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/graphics_device.h"
#include "platform/graphics/screen.h"
#include "platform/platform.h"
#include "session/plot_session.h"

namespace dampplot {

// How long the show holds a screen that waits for a key (the finished splash, the finished
// plot): about the time a person takes to press one.
inline constexpr auto kKeyPressStandIn = std::chrono::seconds(1);

class PictureRun {
 public:
  // A run from `values`, a session with only the six values given, as the dialogue leaves it,
  // recording the show into `animation` when one is given.
  explicit PictureRun(PlotSession values, AnimatedPng* animation = nullptr);
  PictureRun(const PictureRun&) = delete;
  PictureRun& operator=(const PictureRun&) = delete;

  // Runs the steps of `part`, as the program does: 0, or the exit status of the run-time error
  // or stop that ended them, reported on standard error as the console would have shown it,
  // with the lines dampplot writes there (the reason of the error).
  int Run(RunPart part);
  // A key pressed on the screen that waits for one: what is pending is shown, and the show's
  // clock moves on by kKeyPressStandIn.
  void PressKey();

  const PlotSession& Session() const { return session_; }
  const Framebuffer& Picture() const { return graph_.Pixels(); }
  AnimatedPng::Clock::time_point Now() { return io_.Now(); }

 private:
  int Shown(int status);

  PlotSession session_;
  MemoryConsoleIo io_;
  Console console_;
  HeadlessScreen headless_;
  // Only a show's run has one: a screen's worth of pixels that a still picture's run would
  // otherwise carry on its stack.
  std::unique_ptr<AnimationScreen> recording_;
  GraphicsDevice graph_;
  Platform platform_{console_, graph_};
  PhaseRunner phases_{console_};
};

// The show of the run with these values as an animated PNG: the splash with its sweep, the
// finished splash held for a key, the plot screen and each paced update of the curves, at the
// window's times, ending on the plot held for a key; the finished splash is the picture of
// viewers without animation. `status` is 0, or the run-time error with which the show ended
// where the window would have stopped (reported on standard error); `png` is empty when no
// window would have opened (the computation failed) or memory was short.
struct RecordedShow {
  int status = 0;
  std::string png;
};
RecordedShow RecordShow(const PlotSession& values, int scale);

}  // namespace dampplot
