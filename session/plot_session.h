// The whole state of one run. Each field is written by one phase and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numerics/real.h"

namespace dampplot {

// The names of the session and its size are the design's own (CONTRIBUTING.md).
inline constexpr int SampleCount = 200;  // NOLINT(readability-identifier-naming)

// SampleCount Real values, indexed from 1 like the tables of the plot.
class SampleTable {
 public:
  Real& operator[](int i) { return values_[static_cast<std::size_t>(i - 1)]; }
  const Real& operator[](int i) const { return values_[static_cast<std::size_t>(i - 1)]; }

 private:
  std::array<Real, SampleCount> values_{};
};

// NOLINTBEGIN(readability-identifier-naming)
struct PlotSession {
  // The dialogue.
  Real IntervalStart;
  Real IntervalEnd;
  Real Amplitude;  // A
  Real Decay;      // a
  Real ExpShift;   // b
  Real Frequency;  // c
  // The computation.
  Real Step;
  SampleTable XTable;
  SampleTable F1Table;  // f1, the function
  SampleTable F2Table;  // f2, its derivative
  SampleTable F3Table;  // f3, its running integral from IntervalStart
  Real YMin;
  Real YMax;
  // Graphics mode.
  std::int16_t GraphDriver = 0;
  std::int16_t GraphMode = 0;
  std::int16_t GraphStatus = 0;
  // The plot screen's value labels.
  std::string YMaxLabel;
  std::string YMinLabel;
  std::string IntervalStartLabel;
  std::string IntervalEndLabel;
};
// NOLINTEND(readability-identifier-naming)

// A session with only the six values of a run, as the dialogue leaves it.
inline PlotSession RunValues(Real start, Real end, Real amplitude, Real decay, Real exp_shift,
                             Real frequency) {
  PlotSession values;
  values.IntervalStart = start;
  values.IntervalEnd = end;
  values.Amplitude = amplitude;
  values.Decay = decay;
  values.ExpShift = exp_shift;
  values.Frequency = frequency;
  return values;
}

}  // namespace dampplot
