/*
 * Carries calls between the C++ program and the JavaScript object Module.page. The functions at
 * the end split views into pointers and lengths for the stubs above them, which copy bytes out of
 * the program's memory or decode them as UTF-8, so the page holds no pointer into that memory.
 * Input comes the other way by polling: the program asks, and the page fills buffers the caller
 * owns. Only the two waiting calls suspend the program and let the browser run its events.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <array>

// Each call goes to Module.page, the object web/page/page.js hands the program when it starts.
// clang-format off
EM_JS(void, dampplot_write_to_terminal, (const char* bytes, int length), {
  Module.page.write(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(int, dampplot_terminal_input_length, (), {
  return Module.page.terminalInputLength();
});

// Copies whatever array the page returns to `into` without checking its size, so the page must
// return no more than `length` bytes.
EM_JS(void, dampplot_take_terminal_input, (char* into, int length), {
  HEAPU8.set(Module.page.takeTerminalInput(length), into);
});

// Returns -1 when no key waits, else the modifier bits (1 Ctrl, 2 Alt, 4 Shift, 8 repeat).
EM_JS(int, dampplot_take_canvas_key, (char* key, int key_size, char* code, int code_size), {
  const event = Module.page.takeCanvasKey();
  if (!event) return -1;
  stringToUTF8(event.key, key, key_size);
  stringToUTF8(event.code, code, code_size);
  return (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.shiftKey ? 4 : 0) |
         (event.repeat ? 8 : 0);
});

// EM_ASYNC_JS suspends the C++ stack until the promise settles, which needs a build with Asyncify
// or JSPI. The callers above it look like ordinary blocking code.
EM_ASYNC_JS(void, dampplot_wait_for_input, (double milliseconds), {
  await Module.page.waitForInput(milliseconds);
});

EM_ASYNC_JS(void, dampplot_sleep, (double milliseconds), {
  await Module.page.sleep(milliseconds);
});

EM_JS(int, dampplot_show_canvas, (), {
  return Module.page.showCanvas() ? 1 : 0;
});

EM_JS(void, dampplot_show_terminal, (), {
  Module.page.showTerminal();
});

// Four bytes a pixel: a 3 x 2 area is 24 bytes. slice copies them, so the caller may refill its
// buffer as soon as this returns, as CanvasScreen does.
EM_JS(void, dampplot_paint_canvas, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  Module.page.paint(HEAPU8.slice(rgba, rgba + width * height * 4), x, y, width, height);
});

EM_JS(void, dampplot_line_read, (const char* bytes, int length), {
  Module.page.lineRead(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, dampplot_phase_begins, (const char* name, int length, int key_awaited), {
  Module.page.phaseBegins(UTF8ToString(name, length), key_awaited !== 0);
});

EM_JS(void, dampplot_prompt_shown, (int index), {
  Module.page.promptShown(index);
});

EM_JS(void, dampplot_splash_shown, (const char* prompt, int length), {
  Module.page.splashShown(UTF8ToString(prompt, length));
});

EM_JS(void, dampplot_plot_begins, (const char* values, int length), {
  Module.page.plotBegins(UTF8ToString(values, length));
});

EM_JS(void, dampplot_plot_drawn, (const char* values, int length), {
  Module.page.plotDrawn(UTF8ToString(values, length));
});

// HEAP16 is indexed in 16-bit elements, not bytes, so the address is halved: address 1000 is
// element 500. A null `places` reaches the page as null.
EM_JS(void, dampplot_samples_computed,
      (const char* values, int values_length, const char* table, int table_length,
       const std::int16_t* places, int places_count, const std::uint8_t* column_samples,
       int columns, int top, int bottom), {
  Module.page.samplesComputed({
    values: UTF8ToString(values, values_length),
    table: UTF8ToString(table, table_length),
    places: places ? HEAP16.slice(places >> 1, (places >> 1) + places_count) : null,
    columnSamples: HEAPU8.slice(column_samples, column_samples + columns),
    top,
    bottom,
  });
});

// A PNG holds zero bytes, at which UTF8ToString would stop, so it goes over as raw bytes.
EM_JS(void, dampplot_show_made, (const char* bytes, int length), {
  Module.page.showMade(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, dampplot_run_ended, (int status, const char* graph_error, int length), {
  Module.page.ended(status, UTF8ToString(graph_error, length));
});

EM_JS(void, dampplot_message, (const char* line, int length), {
  Module.page.message(UTF8ToString(line, length));
});

// Returns 0 when the pointer has not moved since the last call, else 1 with its place on the
// canvas's 640x480 pixels (negative: off the canvas).
EM_JS(int, dampplot_take_pointer, (int* at), {
  const moved = Module.page.takePointer();
  if (!moved) return 0;
  HEAP32[at >> 2] = moved.x;
  HEAP32[(at >> 2) + 1] = moved.y;
  return 1;
});

EM_JS(void, dampplot_show_readout, (const char* text, int length), {
  Module.page.showReadout(UTF8ToString(text, length));
});
// clang-format on

namespace dampplot::page {

void WriteToTerminal(std::string_view bytes) {
  if (!bytes.empty()) dampplot_write_to_terminal(bytes.data(), static_cast<int>(bytes.size()));
}

std::string TakeTerminalInput() {
  // The length is asked for first so that the string can be sized before it is filled. Neither
  // call yields to the browser, so no input can arrive between the two and the length still holds.
  std::string bytes(static_cast<std::size_t>(dampplot_terminal_input_length()), '\0');
  if (!bytes.empty()) dampplot_take_terminal_input(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

bool TakeCanvasKey(CanvasKey& key) {
  // KeyboardEvent.key and .code are short names ("ArrowLeft") or one character.
  std::array<char, 64> key_text{};
  std::array<char, 64> code_text{};
  // stringToUTF8 writes at most the given size including the terminator, so a name longer than 63
  // bytes would be cut short, not overrun the array.
  const int bits = dampplot_take_canvas_key(key_text.data(), static_cast<int>(key_text.size()),
                                            code_text.data(), static_cast<int>(code_text.size()));
  // The modifier bits give 0 to 15, so a negative value can only mean that no key waits; `key` is
  // then left as it was.
  if (bits < 0) return false;
  key.key = key_text.data();
  key.code = code_text.data();
  // For example, 5 is 1 + 4: Ctrl and Shift held, no Alt, not a repeat. The bit values must match
  // those the stub puts together.
  key.ctrl = (bits & 1) != 0;
  key.alt = (bits & 2) != 0;
  key.shift = (bits & 4) != 0;
  key.repeat = (bits & 8) != 0;
  return true;
}

void WaitForInput(double milliseconds) {
  dampplot_wait_for_input(milliseconds);
}

void Sleep(double milliseconds) {
  dampplot_sleep(milliseconds);
}

bool ShowCanvas() {
  // The stub has already turned the page's answer into 1 or 0, so whatever JavaScript counts as
  // false arrives here as 0.
  return dampplot_show_canvas() != 0;
}

void ShowTerminal() {
  dampplot_show_terminal();
}

void PaintCanvas(const std::uint8_t* rgba, int x, int y, int width, int height) {
  dampplot_paint_canvas(rgba, x, y, width, height);
}

void LineRead(std::string_view line) {
  dampplot_line_read(line.data(), static_cast<int>(line.size()));
}

void PhaseBegins(std::string_view name, bool key_awaited) {
  dampplot_phase_begins(name.data(), static_cast<int>(name.size()), key_awaited ? 1 : 0);
}

void PromptShown(int index) {
  dampplot_prompt_shown(index);
}

void SplashShown(std::string_view prompt) {
  dampplot_splash_shown(prompt.data(), static_cast<int>(prompt.size()));
}

void PlotBegins(std::string_view values) {
  dampplot_plot_begins(values.data(), static_cast<int>(values.size()));
}

void PlotDrawn(std::string_view values) {
  dampplot_plot_drawn(values.data(), static_cast<int>(values.size()));
}

void SamplesComputed(std::string_view values, std::string_view table,
                     std::span<const std::int16_t> places,
                     std::span<const std::uint8_t> column_samples, int top, int bottom) {
  // An empty span may still have a non-null pointer, so emptiness is turned into nullptr here; the
  // page then gets null and not an empty array.
  dampplot_samples_computed(
      values.data(), static_cast<int>(values.size()), table.data(), static_cast<int>(table.size()),
      places.empty() ? nullptr : places.data(), static_cast<int>(places.size()),
      column_samples.data(), static_cast<int>(column_samples.size()), top, bottom);
}

void ShowMade(std::string_view png) {
  dampplot_show_made(png.data(), static_cast<int>(png.size()));
}

void RunEnded(int status, std::string_view graph_error) {
  dampplot_run_ended(status, graph_error.data(), static_cast<int>(graph_error.size()));
}

void Message(std::string_view line) {
  dampplot_message(line.data(), static_cast<int>(line.size()));
}

bool TakePointer(int& x, int& y) {
  // The stub writes two ints through this pointer, x and then y, so the array needs both places.
  std::array<int, 2> at{};
  // The caller's x and y are untouched when nothing moved. CanvasScreen relies on this: it passes
  // its stored place and reads it again later.
  if (dampplot_take_pointer(at.data()) == 0) return false;
  x = at[0];
  y = at[1];
  return true;
}

void ShowReadout(std::string_view text) {
  dampplot_show_readout(text.data(), static_cast<int>(text.size()));
}

}  // namespace dampplot::page
