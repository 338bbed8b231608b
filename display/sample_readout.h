// The values under the pointer on the plot screen: the sample nearest the pointer's column,
// while the pointer is over the plot area, for a readout beside the picture.
#pragma once

#include <array>
#include <string>

#include "platform/graphics/screen.h"
#include "session/plot_session.h"

namespace dampplot {

class SampleReadout final : public PointerReadout {
 public:
  // Places each sample in its column as the curves do. A session whose samples cannot be placed
  // (equal interval ends: the failure the curves meet) reads nothing.
  explicit SampleReadout(const PlotSession& session);

  // The sample whose column is nearest x (the first of two as near), from 1; 0 outside the plot
  // area.
  int SampleAt(int x, int y) const;

  // "x = ..., f1 = ..., f2 = ..., f3 = ..." in the labels' 17-character form, for the sample
  // at SampleAt(x, y); empty outside the plot area.
  std::string TextAt(int x, int y) const override;

 private:
  const PlotSession& session_;
  std::array<int, SampleCount + 1> columns_{};  // indexed like the tables, from 1
  bool placed_ = false;
};

}  // namespace dampplot
