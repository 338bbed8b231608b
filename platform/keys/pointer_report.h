// What a terminal reports of its pointer once asked to track it: where the pointer is (SGR
// reports, ESC [ < b ; x ; y M or m, in pixels of the text area from 0 where the terminal reports
// pixels, else in cells from 1; the old form ESC [ M and three bytes, always in cells), and,
// asked whether it knows pixel reports (ESC [ ? 1016 $ p), whether they are on. None of it is a
// key.
#pragma once

namespace dampplot {

struct PointerReport {
  enum class Kind {
    kPosition,   // x and y as the terminal's reports give them: pixels when on, else cells
    kCell,       // x and y a cell, from 1, whatever mode is on
    kPixelMode,  // pixels_on: the terminal reports pixels
  };
  Kind kind = Kind::kPosition;
  int x = 0, y = 0;
  bool pixels_on = false;
};

// The terminal's pixel reports, as the report of their mode (DECRQM) names them.
inline constexpr int kPixelPointerMode = 1016;

}  // namespace dampplot
