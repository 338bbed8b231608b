// The place of everything on the plot screen, and how samples and axes map onto it. All
// positions are laid out for a 640x480 screen; only the border follows the screen's size.
#pragma once

#include <cstdint>

#include "numerics/real.h"
#include "session/plot_session.h"

namespace dampplot {

// The layout's names are the design's own (CONTRIBUTING.md).
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr std::int16_t PlotLeft = 140;    // screen x of IntervalStart
inline constexpr std::int16_t PlotTop = 20;      // screen y of YMax
inline constexpr std::int16_t PlotWidth = 460;   // the interval spans this many pixels
inline constexpr std::int16_t PlotHeight = 400;  // the value range spans this many pixels
inline constexpr std::int16_t PlotRight = PlotLeft + PlotWidth;   // 600, screen x of IntervalEnd
inline constexpr std::int16_t PlotBottom = PlotTop + PlotHeight;  // 420, screen y of YMin

// The frame lies one pixel outside the plot area.
inline constexpr std::int16_t FrameLeft = PlotLeft - 1;      // 139
inline constexpr std::int16_t FrameRight = PlotRight + 1;    // 601
inline constexpr std::int16_t FrameTop = PlotTop - 1;        // 19
inline constexpr std::int16_t FrameBottom = PlotBottom + 1;  // 421
// NOLINTEND(readability-identifier-naming)

// A screen coordinate is the low 16 bits, read as signed, of a truncated value plus an offset
// added in 32 bits (wrapping, as 32-bit addition does).
constexpr std::int16_t ScreenCoordinate(std::int32_t truncated, std::int32_t offset) {
  const std::uint32_t sum =
      static_cast<std::uint32_t>(truncated) + static_cast<std::uint32_t>(offset);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum));
}

// Each position that a Real fault stops throws it as a PlotFault (display/plot_fault.h).

// Screen x of the abscissa 0: Trunc(((-IntervalStart) * 460) / (IntervalEnd - IntervalStart) +
// 140), with the 140 added as a Real before the truncation. A division by zero on equal ends, out
// of range when the result leaves the 32-bit range.
std::int16_t VerticalAxisX(const PlotSession& session);
// Screen y of the value 0: Trunc((400 * YMin) / (YMax - YMin)) + 420. A division by zero when
// YMax equals YMin.
std::int16_t HorizontalAxisY(const PlotSession& session);

// Screen x of the abscissa x: Trunc(((x - IntervalStart) / (IntervalEnd - IntervalStart)) * 460)
// + 140.
std::int16_t MapX(const PlotSession& session, Real x);
// Screen y of the value v: Trunc(((v - YMax) / (YMin - YMax)) * 400) + 20.
std::int16_t MapY(const PlotSession& session, Real v);

// Screen x of sample i (1 to 200) as the curves draw it: the first abscissa is IntervalStart,
// whose place is the plot's left edge, so it is not mapped; the others are MapX of XTable[i].
std::int16_t SampleColumn(const PlotSession& session, int i);

}  // namespace dampplot
