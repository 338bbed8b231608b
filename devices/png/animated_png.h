// An animated PNG of what a screen showed and when: each change a frame holding only the
// rectangle that changed, which replaces that rectangle of the frame before, shown from the
// moment the screen showed it until the next one; a still picture stands before the frames for
// viewers that show no animation. The pixels are those of the still pictures (4-bit indices of
// the standard palette), compressed as theirs are.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/png/png_image.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

// Viewers show a frame of 10 ms or less for 100 ms, so a change shown for less than this is
// held back and shown with the next one.
inline constexpr auto kShortestAnimationFrame = std::chrono::milliseconds(11);

class AnimatedPng {
 public:
  using Clock = std::chrono::steady_clock;

  // Each pixel of the screen becomes `scale` x `scale` pixels (1..kMaxPngScale).
  explicit AnimatedPng(int scale);
  AnimatedPng(const AnimatedPng&) = delete;
  AnimatedPng& operator=(const AnimatedPng&) = delete;

  // From `time` on the screen shows `frame` in `area` (clipped to the screen); times never go
  // back. The first change starts the animation and is shown whole.
  void Show(const Framebuffer& frame, const DirtyRect& area, Clock::time_point time);

  // The file: `still` for viewers without animation, then the frames, played once, the last one
  // shown until `end`, with `texts`. Empty when nothing was shown or memory is short.
  std::string Finish(const Framebuffer& still, Clock::time_point end,
                     const std::vector<PngText>& texts);

  // The frames so far, for measurements: how many, and the bytes of their chunks.
  int FrameCount() const { return frame_count_; }
  std::size_t FrameBytes() const { return frames_.size(); }

 private:
  // A frame made but not yet written: its delay is known only once the next one starts.
  struct Frame {
    Clock::time_point start;
    std::string place;  // the fcTL chunk's size and offset fields
    std::string data;   // the zlib stream of its rows
  };

  // Turns the changes held since `held_start_` into a frame, unless they changed nothing.
  void MakeFrame();
  void WriteFrame(const Frame& frame, Clock::time_point end);

  int scale_;
  Framebuffer shown_;      // what the screen shows now
  Framebuffer displayed_;  // what a viewer shows after the frames made so far
  DirtyRect held_ = DirtyRect::NoChange();
  Clock::time_point held_start_{};
  std::optional<Clock::time_point> animation_start_;
  std::optional<Frame> last_frame_;
  std::string frames_;  // the fcTL and fdAT chunks written so far
  std::uint32_t sequence_ = 0;
  int frame_count_ = 0;
  bool failed_ = false;
};

}  // namespace dampplot
