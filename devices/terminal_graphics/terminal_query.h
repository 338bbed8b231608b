// Whether the terminal itself can be the graphics screen: it is asked whether it takes a 1x1
// image by kitty's graphics protocol, for its device attributes (attribute 4: sixel graphics),
// the size of its text area and of a character cell in pixels, and waits a short while for the
// answers. Bytes that arrive meanwhile and are not answers are keys the user typed; they go back
// to the console in their order. Replies not asked for (string sequences) are dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devices/terminal/graphics_terminal.h"
#include "devices/terminal/terminal_graphics_mode.h"
#include "devices/terminal_graphics/multiplexer_passthrough.h"
#include "platform/keys/csi.h"

namespace dampplot {

// The questions, device attributes last: terminals answer in order, and nearly all of them
// answer that one, so its answer ends the wait. The image question (image 31, one pixel given
// directly) is answered only by a terminal that speaks kitty's protocol; the others skip it.
inline constexpr std::string_view kTerminalQuestions =
    "\x1b[14t\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// Where the environment names a multiplexer, the terminal is first asked who it is, with the
// cursor saved and at the top-left corner (a multiplexer answers itself, tmux and GNU screen
// by name, in their secondary device attributes). Once it has, it has placed the cursor of the
// terminal outside at the pane's top-left corner, so that the terminal outside, asked through
// the passthrough where its cursor is, tells where the pane begins. It is asked the other
// questions too, but not the size of its text area, which is not the pane's; the cursor is put
// back as it was. (ESC in octal here: a hex escape would take the digit after it.)
inline constexpr std::string_view kMultiplexerQuestions = "\0337\033[H\033[>c\033[c";
inline constexpr std::string_view kCursorQuestion = "\x1b[6n";
inline constexpr std::string_view kCursorBack = "\0338";
// How long a terminal that never answers holds the run up. Over SSH an answer takes a round
// trip, often more than 200 ms; one that came after the wait would be typed into the shell.
inline constexpr auto kTerminalAnswerWait = std::chrono::seconds(1);
// The terminal must show at least this many pixels.
inline constexpr int kNeededWidth = 640;
inline constexpr int kNeededHeight = 480;

// What the answers told; 0 for a size not told.
struct TerminalReport {
  bool answered = false;  // the device attributes came
  bool sixel = false;     // among them attribute 4
  bool kitty = false;     // the image question was answered OK
  int text_width = 0, text_height = 0;
  int cell_width = 0, cell_height = 0;
  // The first number of the secondary device attributes (what kind of terminal answers).
  int terminal_type = 0;
  // Where the cursor is, counted from 1.
  int cursor_row = 0, cursor_column = 0;
};

// Separates the terminal's answers from the keys typed around them, byte by byte, so that an
// answer split over several reads is still one answer.
class TerminalAnswerReader {
 public:
  void Feed(std::uint8_t byte);
  // The wait is over: an unfinished sequence was typed, not answered.
  void Finish();
  const TerminalReport& Report() const { return report_; }
  const std::string& Typed() const { return typed_; }

 private:
  void EndSequence(std::uint8_t final_byte);
  void FeedString(std::uint8_t byte);

  TerminalReport report_;
  std::string typed_;
  std::string sequence_;    // an escape sequence under way, from its ESC
  bool in_string_ = false;  // it is a string sequence, not a control sequence
  StringSequenceEnd string_end_;
  bool string_overlong_ = false;  // bytes of the string were past the longest answer
};

// The terminal's window size as the system keeps it: rows and columns, and pixels when the
// terminal sets them (0 otherwise).
struct TerminalWindowSize {
  int rows = 0, columns = 0;
  int x_pixels = 0, y_pixels = 0;
  // The environment names a multiplexer (MultiplexerNamed): the terminal may be a pane of one.
  bool multiplexer_named = false;
};

struct TerminalVerdict {
  bool capable = false;
  std::string reason;  // why not, for the user
  TerminalReport report;
  int width = 0, height = 0;            // the text area in pixels, as far as known
  int cell_width = 0, cell_height = 0;  // a character cell in pixels, as far as known
  TerminalGraphicsProtocol protocol = TerminalGraphicsProtocol::kSixel;
  // The multiplexer whose pane the terminal is: the graphics go through its passthrough.
  Multiplexer multiplexer = Multiplexer::kNone;
};

// Judges the answers: kitty's graphics protocol or sixel graphics (kitty's where both are
// spoken), and a text area of at least 640x480 pixels. A size not answered is taken from the
// cell size and the window size, or from the window size alone; a cell size not answered, from
// the text area and the window size.
// `shown_on` names what the pixels are counted on, for the reason.
TerminalVerdict JudgeTerminal(const TerminalReport& report, const TerminalWindowSize& size,
                              std::string_view shown_on = "the terminal");
// Judges the answers of the terminal outside `multiplexer`, given through its passthrough, for a
// pane of `size`: nothing answered means the passthrough is off (or lets nothing back); the
// pane must begin at the terminal's top-left corner, where the images are anchored, and hold
// 640x480 pixels itself, so that nothing is drawn over its neighbours.
TerminalVerdict JudgeThroughMultiplexer(Multiplexer multiplexer, const TerminalReport& report,
                                        const TerminalWindowSize& size);

// Asks `terminal`, reads its answers until the device attributes come or the wait is over, and
// puts the other bytes back in front of the console's input. Unanswered, the terminal may still
// answer later: it is told so, to drop it when it is given back.
// Where the environment names a multiplexer, asks who answers first, and a multiplexer's
// terminal outside through it.
TerminalVerdict QueryTerminal(GraphicsTerminal& terminal, const TerminalWindowSize& size);

// The window size of the terminal that standard input and standard output both are, or nothing
// when they are not one and the same terminal.
std::optional<TerminalWindowSize> SharedStandardTerminal();

}  // namespace dampplot
