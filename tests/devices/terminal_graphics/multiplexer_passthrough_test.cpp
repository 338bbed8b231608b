// What goes through a multiplexer's passthrough: which environments name one, the wrapping
// read back as tmux and GNU screen read their strings, screen's string limit, and graphics mode
// through either.
#include "devices/terminal_graphics/multiplexer_passthrough.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/terminal_graphics/sixel_encoder.h"

namespace dampplot {
namespace {

struct NamedCase {
  const char* term;
  bool tmux_set, sty_set;
  bool named;
};

TEST(MultiplexerPassthrough, TheEnvironmentNamesAMultiplexer) {
  const std::vector<NamedCase> cases = {
      {"xterm", false, false, false},        {"xterm-kitty", false, false, false},
      {"tmux-256color", false, false, true},  // over SSH from a tmux pane
      {"screen", false, false, true},        {"screen.xterm-256color", false, false, true},
      {"xterm", true, false, true},  // TERM set by hand inside tmux
      {"xterm", false, true, true},          {"", false, false, false},
      {"vt100-screen", false, false, false},
  };
  for (const NamedCase& c : cases) {
    EXPECT_EQ(MultiplexerNamed(c.term, c.tmux_set, c.sty_set), c.named)
        << c.term << " TMUX " << c.tmux_set << " STY " << c.sty_set;
  }
}

TEST(MultiplexerPassthrough, TheSecondaryDeviceAttributesNameIt) {
  EXPECT_EQ(MultiplexerOfTerminalType(84), Multiplexer::kTmux);
  EXPECT_EQ(MultiplexerOfTerminalType(83), Multiplexer::kScreen);
  for (const int terminal : {0, 1, 41, 61, 65, 77}) {  // VT100 .. xterm, mlterm, ...
    EXPECT_EQ(MultiplexerOfTerminalType(terminal), Multiplexer::kNone) << terminal;
  }
}

// tmux's passthrough as it reads it: the string after "ESC P tmux ;" up to an ESC \ that is
// not the second half of a doubled ESC, every doubled ESC one. Returns the bytes for the
// terminal outside, and fails on anything else.
std::string ReadTmux(const std::string& wrapped) {
  std::string out;
  std::size_t at = 0;
  while (at < wrapped.size()) {
    EXPECT_EQ(wrapped.compare(at, kTmuxPassthroughStart.size(), kTmuxPassthroughStart), 0)
        << "at " << at;
    at += kTmuxPassthroughStart.size();
    for (;; ++at) {
      if (at + 1 >= wrapped.size()) {
        ADD_FAILURE() << "an unfinished passthrough";
        return out;
      }
      if (wrapped[at] != '\x1b') {
        out += wrapped[at];
      } else if (wrapped[at + 1] == '\x1b') {
        out += '\x1b';
        ++at;
      } else {
        EXPECT_EQ(wrapped[at + 1], '\\') << "an ESC alone in the passthrough, at " << at;
        at += 2;
        break;
      }
    }
  }
  return out;
}

// GNU screen's strings as it reads them: "ESC P" starts one; inside, ESC ESC is one ESC, an ESC
// and a backslash its end, and ESC with any other byte those two bytes. Each string's bytes go to
// the terminal outside; `longest` is set to the most a string held.
std::string ReadScreen(const std::string& wrapped, std::size_t& longest) {
  std::string out;
  longest = 0;
  std::size_t at = 0;
  while (at < wrapped.size()) {
    EXPECT_EQ(wrapped.compare(at, 2, "\x1bP"), 0) << "at " << at;
    at += 2;
    std::string held;
    bool after_esc = false;
    for (;; ++at) {
      if (at >= wrapped.size()) {
        ADD_FAILURE() << "an unfinished string";
        return out;
      }
      const char byte = wrapped[at];
      if (!after_esc) {
        if (byte == '\x1b') {
          after_esc = true;
        } else {
          held += byte;
        }
      } else if (byte == '\\') {
        ++at;
        break;
      } else if (byte == '\x1b') {
        held += '\x1b';  // and still after an ESC
      } else {
        held += '\x1b';
        held += byte;
        after_esc = false;
      }
    }
    longest = std::max(longest, held.size());
    out += held;
  }
  return out;
}

// What a run sends through them: short sequences, and a whole sixel image (its own ST, a
// colour's '#' and its runs).
std::vector<std::string> Sent() {
  Framebuffer frame;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      frame.pixels[static_cast<std::size_t>(y) * kScreenWidth + x] =
          static_cast<std::uint8_t>((x / 7 + y / 5) % 16);
    }
  }
  return {std::string(kDisplayMode),
          "\x1b[6n\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c",
          "\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\",
          std::string(kScreenPassthroughChunk - 1, 'x') + "\x1b\\",  // ST across a cut
          std::string(kScreenPassthroughChunk - 1, 'y') + "\x1b[H",  // ESC at a cut
          EncodeSixel(frame, DirtyRect::Whole())};
}

TEST(MultiplexerPassthrough, TmuxHandsOnExactlyTheBytes) {
  EXPECT_EQ(Passthrough(Multiplexer::kTmux, "\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
  for (const std::string& bytes : Sent()) {
    const std::string wrapped = Passthrough(Multiplexer::kTmux, bytes);
    EXPECT_EQ(ReadTmux(wrapped), bytes);
  }
}

TEST(MultiplexerPassthrough, ScreenHandsOnExactlyTheBytesInStringsWithinItsLimit) {
  EXPECT_EQ(Passthrough(Multiplexer::kScreen, "\x1b[c"), "\x1bP\x1b[c\x1b\\");
  // An ST of the bytes ends a string doubled; the rest goes in the next.
  EXPECT_EQ(Passthrough(Multiplexer::kScreen, "\x1b_Gq\x1b\\"),
            "\x1bP\x1b_Gq\x1b\x1b\\\x1bP\\\x1b\\");
  for (const std::string& bytes : Sent()) {
    const std::string wrapped = Passthrough(Multiplexer::kScreen, bytes);
    std::size_t longest = 0;
    EXPECT_EQ(ReadScreen(wrapped, longest), bytes);
    EXPECT_LT(longest, kScreenStringLimit) << "screen keeps a string's ending too";
  }
}

TEST(MultiplexerPassthrough, WithoutAMultiplexerTheBytesGoAsTheyAre) {
  for (const std::string& bytes : Sent()) EXPECT_EQ(Passthrough(Multiplexer::kNone, bytes), bytes);
}

TEST(MultiplexerPassthrough, GraphicsModeThroughEach) {
  for (const auto protocol : {TerminalGraphicsProtocol::kSixel, TerminalGraphicsProtocol::kKitty}) {
    EXPECT_EQ(EnterGraphicsThrough(Multiplexer::kNone, protocol),
              EnterTerminalGraphicsSequence(protocol));
    EXPECT_EQ(LeaveGraphicsThrough(Multiplexer::kNone, protocol),
              LeaveTerminalGraphicsSequence(protocol));
  }
  // tmux: the pane keeps its text below the picture, its cursor hidden; leaving draws it anew.
  // The title's stack and the pointer's reports are the pane's.
  EXPECT_EQ(EnterGraphicsThrough(Multiplexer::kTmux, TerminalGraphicsProtocol::kSixel),
            "\x1b[22;0t\x1b[?25l" + Passthrough(Multiplexer::kTmux, kDisplayMode));
  EXPECT_EQ(EnterGraphicsThrough(Multiplexer::kTmux, TerminalGraphicsProtocol::kKitty),
            "\x1b[22;0t\x1b[?25l");
  EXPECT_EQ(LeaveGraphicsThrough(Multiplexer::kTmux, TerminalGraphicsProtocol::kSixel),
            "\x1b\\\x1b\\" + Passthrough(Multiplexer::kTmux, kScrollingMode) +
                std::string(kPointerReportsOff) +
                "\x1b[?1049h\x1b[?1049l\x1b[?25h\x1b[?1049l\x1b[23;0t");
  // GNU screen: its alternate screen (where it keeps one), the rest through it; leaving clears
  // its window, which clears the picture too where it keeps no alternate screen.
  EXPECT_EQ(EnterGraphicsThrough(Multiplexer::kScreen, TerminalGraphicsProtocol::kSixel),
            "\x1b[22;0t\x1b[?1049h\x1b[?25l" + Passthrough(Multiplexer::kScreen, kDisplayMode));
  EXPECT_EQ(LeaveGraphicsThrough(Multiplexer::kScreen, TerminalGraphicsProtocol::kKitty),
            "\x1b\\\x1b\\" + Passthrough(Multiplexer::kScreen, "\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\") +
                std::string(kPointerReportsOff) + "\x1b[?25h\x1b[2J\x1b[H\x1b[?1049l\x1b[23;0t");
  for (const auto multiplexer : {Multiplexer::kTmux, Multiplexer::kScreen}) {
    for (const auto protocol :
         {TerminalGraphicsProtocol::kSixel, TerminalGraphicsProtocol::kKitty}) {
      EXPECT_LE(LeaveGraphicsThrough(multiplexer, protocol).size(), kLongestOwnLeave)
          << "a signal's handler writes it whole";
    }
  }
}

}  // namespace
}  // namespace dampplot
