// A Real fault that stops the plot, with the position it was placing: what the reason of the
// run-time error tells.
#pragma once

#include <cstdint>

#include "numerics/real_fault.h"

namespace dampplot {

// The positions of the plot screen computed from the run's values (display/plot_geometry.h).
enum class PlotPosition : std::uint8_t {
  kVerticalAxisX,    // divides by the interval's length
  kHorizontalAxisY,  // divides by the value range's height
  kMapX,             // divides by the interval's length
  kMapY,             // divides by the value range's height
};

class PlotFault : public RealFault {
 public:
  PlotFault(const RealFault& fault, PlotPosition position) noexcept
      : RealFault(fault), position_(position) {}

  PlotPosition Position() const noexcept { return position_; }

 private:
  PlotPosition position_;
};

}  // namespace dampplot
