// A screen nobody watches that keeps what a window would have shown, and when: drawing is paced
// as a window paces it (DrawPacer), on the console's clock, and each present becomes a frame of
// an animated PNG at that moment. On the fake clock of a picture's run the show is recorded in
// no time, with the window's times.
#pragma once

#include <string>

#include "devices/png/animated_png.h"
#include "platform/console/console_window.h"
#include "platform/console/sleep_clock.h"
#include "platform/graphics/draw_pacer.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

class AnimationScreen final : public Screen, public ConsoleWindow, private DrawPacer::Target {
 public:
  // Paces on `clock`, the console's, and records into `animation`.
  AnimationScreen(SleepClock& clock, AnimatedPng& animation)
      : clock_(clock), animation_(animation), pacer_(clock, *this) {}
  // The pacer holds on to the screen it paces.
  AnimationScreen(const AnimationScreen&) = delete;
  AnimationScreen& operator=(const AnimationScreen&) = delete;

  // Screen. Opening shows a black screen whole, as a new window does.
  bool Open(const std::string& title) override;
  void Close() override;
  bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  ConsoleWindow* Window() override { return open_ ? this : nullptr; }

  // ConsoleWindow: no events and no keys of its own; the console's waits show what is pending.
  int EventFd() const override { return -1; }
  WindowEvents TakeEvents() override;
  void Flush() override { pacer_.Flush(); }
  bool GivesKeys() const override { return false; }

 private:
  // DrawPacer::Target
  void Present(const DirtyRect& area) override;
  bool AfterSleep() override { return true; }

  SleepClock& clock_;
  AnimatedPng& animation_;
  Framebuffer shown_;  // what the device has drawn, for the frames to take
  DrawPacer pacer_;
  bool open_ = false;
};

}  // namespace dampplot
