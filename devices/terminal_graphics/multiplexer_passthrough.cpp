#include "devices/terminal_graphics/multiplexer_passthrough.h"

#include <cstdlib>

#include "devices/terminal_graphics/sixel_encoder.h"
#include "platform/console/console_io.h"

namespace dampplot {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kStringTerminator = "\x1b\\";
constexpr std::string_view kDeviceControlStart = "\x1bP";
constexpr int kTmuxTerminalType = 84;
constexpr int kScreenTerminalType = 83;

std::string ThroughTmux(std::string_view bytes) {
  std::string out(kTmuxPassthroughStart);
  for (const char byte : bytes) {
    out += byte;
    if (byte == kEsc) out += kEsc;
  }
  out += kStringTerminator;
  return out;
}

// Inside screen's strings "ESC ESC" is one ESC and "ESC \" their end: a piece that ends in ESC
// (an ST of the bytes, cut after its ESC) thus ends "ESC ESC \", and the next piece begins with
// what followed it.
std::string ThroughScreen(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, kScreenPassthroughChunk);
    const std::size_t terminator = piece.find(kStringTerminator);
    if (terminator != std::string_view::npos) piece = piece.substr(0, terminator + 1);
    bytes.remove_prefix(piece.size());
    out += kDeviceControlStart;
    out += piece;
    out += kStringTerminator;
  }
  return out;
}

}  // namespace

bool MultiplexerNamed(std::string_view term, bool tmux_set, bool sty_set) {
  return tmux_set || sty_set || term.starts_with("tmux") || term.starts_with("screen");
}

bool MultiplexerNamedByEnvironment() {
  const char* term = std::getenv("TERM");
  return MultiplexerNamed(term != nullptr ? term : "", std::getenv("TMUX") != nullptr,
                          std::getenv("STY") != nullptr);
}

Multiplexer MultiplexerOfTerminalType(int type) {
  if (type == kTmuxTerminalType) return Multiplexer::kTmux;
  if (type == kScreenTerminalType) return Multiplexer::kScreen;
  return Multiplexer::kNone;
}

std::string_view MultiplexerName(Multiplexer multiplexer) {
  switch (multiplexer) {
    case Multiplexer::kTmux:
      return "tmux";
    case Multiplexer::kScreen:
      return "GNU screen";
    case Multiplexer::kNone:
      break;
  }
  return "the terminal";
}

std::string Passthrough(Multiplexer multiplexer, std::string_view bytes) {
  switch (multiplexer) {
    case Multiplexer::kTmux:
      return ThroughTmux(bytes);
    case Multiplexer::kScreen:
      return ThroughScreen(bytes);
    case Multiplexer::kNone:
      break;
  }
  return std::string(bytes);
}

std::string EnterGraphicsThrough(Multiplexer multiplexer, TerminalGraphicsProtocol protocol) {
  if (multiplexer == Multiplexer::kNone)
    return std::string(EnterTerminalGraphicsSequence(protocol));
  // The title is the pane's, saved as the terminal's would be. tmux draws a pane's alternate
  // screen some time after it is shown, over the first image: its pane keeps its text below
  // the picture instead, and is drawn anew as graphics mode ends.
  std::string out(kSaveTitle);
  out += multiplexer == Multiplexer::kTmux ? kHideCursor : kShowGraphicsScreen;
  if (protocol == TerminalGraphicsProtocol::kSixel) out += Passthrough(multiplexer, kDisplayMode);
  return out;
}

std::string LeaveGraphicsThrough(Multiplexer multiplexer, TerminalGraphicsProtocol protocol) {
  if (multiplexer == Multiplexer::kNone)
    return std::string(LeaveTerminalGraphicsSequence(protocol));
  std::string out(kStringTerminator);
  out += kStringTerminator;
  out +=
      Passthrough(multiplexer, protocol == TerminalGraphicsProtocol::kKitty
                                   ? std::string(kEndKittyCommand) + std::string(kDeleteKittyImages)
                                   : std::string(kScrollingMode));
  // The pointer's reports were asked of the multiplexer, for its pane.
  out += kPointerReportsOff;
  if (multiplexer == Multiplexer::kTmux) {
    out += kDrawPaneAnew;
    out += kShowTextScreen;
  } else {
    // GNU screen keeps no alternate screen unless told to ("altscreen on"): its window is
    // cleared, the alternate screen if it has one, which clears the picture below it too.
    out += kShowCursor;
    out += kAnsiClearAndHome;
    out += kLeaveAlternateScreen;
  }
  out += kRestoreTitle;
  return out;
}

}  // namespace dampplot
