// Animated pictures taken apart chunk by chunk, for the tests: the still picture, each frame's
// place, delay, operations and pixels, and what a viewer shows after each frame (each replacing
// its rectangle: the one operation the writer uses). What is wrong with the file on the way
// (a CRC, a stream that does not inflate) is told in `problems`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dampplot {

struct ReadFrame {
  std::uint32_t width = 0, height = 0, x = 0, y = 0;
  double delay_ms = 0;
  int dispose = -1, blend = -1;
  std::vector<std::uint8_t> pixels;  // width x height indices
  friend bool operator==(const ReadFrame&, const ReadFrame&) = default;
};

// An animated picture of 4-bit palette indices taken apart.
struct ReadAnimation {
  std::uint32_t width = 0, height = 0;
  std::uint32_t frames_told = 0, plays = 0;
  std::vector<std::string> texts;  // "keyword=text"
  std::vector<std::uint8_t> still;
  std::vector<ReadFrame> frames;
  std::vector<std::uint32_t> sequence;  // of fcTL and fdAT, in order
  bool still_before_frames = false;
  std::vector<std::string> problems;
  friend bool operator==(const ReadAnimation&, const ReadAnimation&) = default;
};

ReadAnimation ReadAnimatedPng(const std::string& png);

// What a viewer shows after each frame, each replacing its rectangle of the one before; an empty
// picture for a frame that does not fit the canvas.
std::vector<std::vector<std::uint8_t>> ComposedFrames(const ReadAnimation& read);

}  // namespace dampplot
