// --hold: a terminal opened for the run alone (by a desktop menu) closes as the process ends, and
// the last messages go with it; so an end other than the normal one waits for Enter first.
#pragma once

namespace dampplot {

inline constexpr char kHoldPrompt[] = "Press Enter to close.";

// When `input_fd` is a terminal: the prompt on standard error, then a wait for a line end, the
// end of input or a read error. Keys typed before the prompt are dropped, so that only an
// Enter pressed after it ends the wait. Does nothing on a pipe or a file.
void HoldUntilEnter(int input_fd);

}  // namespace dampplot
