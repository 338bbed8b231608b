// The program's calls into the page it runs on (web/page/page.js). The page holds the terminal,
// the canvas and the input that arrived since the program last looked; waiting hands control
// back to the browser until input arrives or the time is up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dampplot::page {

// Bytes to the terminal, as a terminal program writes them.
void WriteToTerminal(std::string_view bytes);
// The bytes typed into the terminal since the last call.
std::string TakeTerminalInput();

// A key pressed while the canvas is shown, oldest first.
struct CanvasKey {
  std::string key;
  std::string code;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool repeat = false;
};
// False when no key is waiting.
bool TakeCanvasKey(CanvasKey& key);

// Gives the browser control until input arrives (typed or pressed on the canvas) or
// `milliseconds` pass; a negative time waits for input only.
void WaitForInput(double milliseconds);
// Gives the browser control for `milliseconds`; input arriving meanwhile waits.
void Sleep(double milliseconds);

// Shows the canvas in the terminal's place; false when the page has no canvas to draw on.
bool ShowCanvas();
void ShowTerminal();
// Paints `width` x `height` pixels, rows of RGBA bytes, at (x, y) of the canvas.
void PaintCanvas(const std::uint8_t* rgba, int x, int y, int width, int height);

// A line the dialogue read, as edited: the page types a run's lines again on request.
void LineRead(std::string_view line);
// A phase of the run begins: the page marks it by its name, and takes a tap on the picture for
// a key while `key_awaited` (the splash, the finished plot).
void PhaseBegins(std::string_view name, bool key_awaited);
// The dialogue shows prompt `index` (0 to 5) and reads its value next: the page types a link's
// value for it.
void PromptShown(int index);
// What the page tells of the graphics screen: the splash, with the prompt it shows; the plot
// being drawn, `values` the six values typed, one a line; the plot drawn, `values` followed by
// the value range's two.
void SplashShown(std::string_view prompt);
void PlotBegins(std::string_view values);
void PlotDrawn(std::string_view values);

// The run's samples, once computed, for the end of the run: `values` the six values one a line,
// `table` their table as dampplot-png --table writes it. `places` (empty where the samples cannot
// be placed) holds the column of each sample, then its row on f1, on f2 and on f3.
// `column_samples` holds, for each column of the screen, the sample a pointer there reads out (0
// for none) between rows `top` and `bottom`.
void SamplesComputed(std::string_view values, std::string_view table,
                     std::span<const std::int16_t> places,
                     std::span<const std::uint8_t> column_samples, int top, int bottom);

// The show of the run asked for (an animated PNG): the page downloads it.
void ShowMade(std::string_view png);

// The run is over: the page shows its status and offers another run. `graph_error` is what the
// console showed when no graphics screen opened, empty when one did.
void RunEnded(int status, std::string_view graph_error);
// A line of diagnosis (the program's standard error): the page shows it when the run ends.
void Message(std::string_view line);

// The pointer's place on the canvas's 640x480 pixels, when it has moved since the last call;
// off the canvas both are negative.
bool TakePointer(int& x, int& y);
// The values under the pointer, in the status line under the canvas; "" empties it.
void ShowReadout(std::string_view text);

}  // namespace dampplot::page
