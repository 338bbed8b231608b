// The terminal's graphics mode: its alternate screen, the text cursor hidden and sixel images
// placed from the screen's top-left corner without scrolling it. Leaving puts all three back.
// Which way the run ends, the terminal leaves graphics mode before it is given back: a fatal
// signal's handler does it too, so whether graphics are shown is kept where it can look.
#pragma once

#include <string_view>

namespace dampplot {

inline constexpr std::string_view kEnterTerminalGraphics = "\x1b[?1049h\x1b[?25l\x1b[?80h";
inline constexpr std::string_view kLeaveTerminalGraphics = "\x1b[?80l\x1b[?25h\x1b[?1049l";

// Set just before kEnterTerminalGraphics goes out and cleared once kLeaveTerminalGraphics has.
void SetTerminalGraphicsShown(bool shown);
// False again after LeaveTerminalGraphicsNow: a stop from outside hands the terminal back as
// found, and once continued the screen must enter graphics mode anew.
bool TerminalGraphicsShown();
// Async-signal-safe: leaves graphics mode on standard output if it is shown.
void LeaveTerminalGraphicsNow();

}  // namespace dampplot
