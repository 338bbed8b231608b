// Graphics through a terminal multiplexer (tmux, GNU screen): the multiplexer keeps a screen of
// text of its own and answers the questions itself, so what is meant for the terminal it runs
// in goes through its passthrough, as a device control string that it hands on unread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "devices/terminal/terminal_graphics_mode.h"

namespace dampplot {

enum class Multiplexer { kNone, kTmux, kScreen };

// tmux's passthrough: "ESC P tmux ;", the bytes with every ESC doubled, "ESC \".
inline constexpr std::string_view kTmuxPassthroughStart = "\x1bPtmux;";
// GNU screen keeps at most this many bytes of a string sequence (4.x), its ending included;
// the passthrough's own bytes are counted here too.
inline constexpr std::size_t kScreenStringLimit = 768;
// Bytes of the terminal's own in each of screen's passthrough strings: the limit, less the
// string's start and end and a doubled ESC.
inline constexpr std::size_t kScreenPassthroughChunk = kScreenStringLimit - 8;

// Whether the environment names a multiplexer: TERM begins with "tmux" or "screen" (what both
// set in their panes, and what SSH carries on), or TMUX or STY is set. Only then is the
// terminal asked who answers.
bool MultiplexerNamed(std::string_view term, bool tmux_set, bool sty_set);
bool MultiplexerNamedByEnvironment();

// The multiplexer a secondary device attributes answer names by its first number: tmux says
// 84 ('T'), GNU screen 83 ('S'); any other is a terminal.
Multiplexer MultiplexerOfTerminalType(int type);

// The name the reasons give.
std::string_view MultiplexerName(Multiplexer multiplexer);

// `bytes` (control sequences and strings of the terminal outside) as the multiplexer hands them
// on: unchanged without one. Through tmux one passthrough string; through GNU screen, strings of
// at most kScreenStringLimit bytes, none holding the ST of the bytes it carries (screen would
// take it for its own end): an ST is cut after its ESC, which ends that string doubled.
std::string Passthrough(Multiplexer multiplexer, std::string_view bytes);

// Graphics mode through `multiplexer`: the pane's title saved, its alternate screen with the
// cursor hidden (the pointer's reports off again on leaving), and the protocol's own modes and
// deletions past it for the terminal outside. Without one, the
// protocol's own sequences. Leaving first ends a passthrough string and a kitty command that a
// signal may have cut short (twice: a cut just after an ESC takes the first ESC for its pair).
std::string EnterGraphicsThrough(Multiplexer multiplexer, TerminalGraphicsProtocol protocol);
std::string LeaveGraphicsThrough(Multiplexer multiplexer, TerminalGraphicsProtocol protocol);

}  // namespace dampplot
