// The console over an in-memory terminal: echo, buffered input, key order, pauses and the break.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "platform/console/memory_console_io.h"

namespace dampplot {
namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;
using Kind = MemoryConsoleIo::InputKind;

// A window that does what the test tells it on each look at its events.
class ScriptedWindow final : public ConsoleWindow {
 public:
  // Receives the number of the look, counted from 1, because TakeEvents raises pumps before
  // calling it. Left unset, every look finds nothing.
  std::function<WindowEvents(int pump)> on_pump;
  int pumps = 0;
  int flushes = 0;

  // When false, the window stands for a screen that leaves the keys to the terminal, so ReadKey
  // must not wait on it for one.
  bool gives_keys = true;

  // -1 is never a valid file descriptor, so there is nothing here for a wait to poll.
  int EventFd() const override { return -1; }
  bool GivesKeys() const override { return gives_keys; }
  WindowEvents TakeEvents() override {
    ++pumps;
    WindowEvents events = on_pump ? on_pump(pumps) : WindowEvents{};
    // The in-memory console never blocks, so a wait on a window that never gives anything
    // would spin: a test that does so fails instead of hanging.
    empty_looks_ = events.Empty() ? empty_looks_ + 1 : 0;
    // Only empty looks in a row count towards the limit, since any look that finds something sets
    // the counter back to 0.
    if (empty_looks_ == kMaxEmptyLooks) throw std::logic_error("the window never gives a key");
    return events;
  }
  void Flush() override { ++flushes; }
  // Keeps the reports in the order they came, so a test can check them after the reads are done.
  std::vector<PointerReport> pointer_reports;
  void PointerReported(const PointerReport& report) override { pointer_reports.push_back(report); }

 private:
  static constexpr int kMaxEmptyLooks = 1000;
  int empty_looks_ = 0;
};

// What a look at the window finds: one key, a break, a close.
WindowEvents KeyEvent(const char* text) {
  WindowEvents events;
  events.keys.push_back(Key::Character(text));
  return events;
}
WindowEvents BreakEvent() {
  WindowEvents events;
  events.break_requested = true;
  return events;
}
WindowEvents CloseEvent() {
  WindowEvents events;
  events.closed = true;
  return events;
}

// Reads the buffered input up to and including its next line end.
std::string ReadBufferedLine(Console& console) {
  std::string text;
  for (;;) {
    // The value stays an int until it has been compared with kEndOfInputChar. Narrowed to char
    // first, a byte of the text could no longer be told from the end of input.
    const int next = console.lines.PeekInputChar();
    if (next == kEndOfInputChar) return text + "<end>";
    console.lines.NextInputChar();
    text += static_cast<char>(next);
    if (next == '\n') return text;
  }
}

TEST(Console, PipedLinesAreEchoedAsTypedOnes) {
  // The third line is x, two backspaces and y. The first backspace erases x and echoes "\b \b";
  // the second finds the line empty and echoes nothing, which leaves "x\b \by" in the output.
  MemoryConsoleIo io("12\n3.5\r\nx\b\by\n\nlast");
  Console console(io);
  EXPECT_EQ(console.ReadConsoleLine(), "12");
  EXPECT_EQ(console.ReadConsoleLine(), "3.5") << "CR LF is one line end";
  EXPECT_EQ(console.ReadConsoleLine(), "y");
  EXPECT_EQ(console.ReadConsoleLine(), "");
  EXPECT_EQ(console.ReadConsoleLine(), "last") << "the last line needs no line end";
  EXPECT_EQ(io.Output(), "12\n3.5\nx\b \by\n\nlast\n");
  EXPECT_EQ(console.io_error.Code(), 0);
  // A read past the end returns an empty line just as a blank line does, so only io_error tells
  // the two apart. The output must not grow, not even by a line end.
  EXPECT_EQ(console.ReadConsoleLine(), "");
  EXPECT_EQ(console.io_error.Code(), 106) << "a line asked for after the end of input";
  EXPECT_EQ(io.Output(), "12\n3.5\nx\b \by\n\nlast\n");
}

TEST(Console, TypedLinesEndAtCarriageReturn) {
  // On typed input only \r ends a line, unlike piped input, where \n does. The left arrow does not
  // move the cursor either, so 1, 2 and 3 join up, and each Enter is echoed as \n.
  MemoryConsoleIo io("1\x1b[D2\n3\r-4\r", Kind::kTyped);
  Console console(io);
  EXPECT_EQ(console.ReadConsoleLine(), "123") << "the arrow and Ctrl+J are ignored";
  EXPECT_EQ(console.ReadConsoleLine(), "-4");
  EXPECT_EQ(io.Output(), "123\n-4\n");
}

// A listener hears each line as the editor hands it over: the edited text, blank lines too, and
// the last piped line without its line end.
TEST(Console, EachLineHandedOverIsToldAfterEditing) {
  // An octal escape takes at most three digits, so "\1770" is a backspace followed by 0: 19 loses
  // its 9 and becomes 10. In the same way "\0012" is Ctrl+A followed by 2, and the 5 before it is
  // dropped.
  const struct {
    std::string input;
    Kind kind;
    std::vector<std::string> lines;
  } cases[] = {
      // Backspace (\177) and Ctrl+A (\001) edit the line before Enter ends it.
      {"19\1770\r\r5\0012\r", Kind::kTyped, {"10", "", "2"}},
      {"0.5\r\x06x", Kind::kTyped, {"0.5", "0.5x"}},  // Ctrl+F brings the last line back
      {"3 4\nlast", Kind::kPiped, {"3 4", "last"}},
  };
  for (const auto& c : cases) {
    MemoryConsoleIo io(c.input, c.kind);
    Console console(io);
    std::vector<std::string> told;
    // The listener gets a view, so it stores a string of its own that does not depend on how long
    // the editor keeps the text.
    console.lines.TellLinesTo([&told](std::string_view line) { told.emplace_back(line); });
    while (console.io_error.Code() == 0) console.ReadConsoleLine();
    EXPECT_EQ(told, c.lines) << c.input;
  }
}

TEST(Console, BufferedInputAndSkipLine) {
  MemoryConsoleIo io(" 5 x\n7 8\n\n");
  Console console(io);
  // The first peek reads and echoes a whole line, not one character. That is why the output below
  // already holds " 5 x\n" when only two characters have been taken.
  EXPECT_EQ(console.lines.PeekInputChar(), ' ');
  EXPECT_EQ(console.lines.PeekInputChar(), ' ') << "peeking reads no further";
  console.lines.NextInputChar();
  EXPECT_EQ(console.lines.PeekInputChar(), '5');
  console.lines.NextInputChar();
  // The x and the line end are still buffered, so this drops them without reading the next line,
  // as the unchanged output shows.
  console.SkipLine();
  EXPECT_EQ(io.Output(), " 5 x\n");
  EXPECT_EQ(ReadBufferedLine(console), "7 8\n");
  console.SkipLine();  // reads the empty line and discards it
  EXPECT_EQ(console.io_error.Code(), 0);
  EXPECT_EQ(io.Output(), " 5 x\n7 8\n\n");

  // Merely peeking past the end sets the error; no character has to be taken.
  EXPECT_EQ(console.lines.PeekInputChar(), kEndOfInputChar);
  EXPECT_EQ(console.io_error.Code(), 106);
  // The inner catch checks the code and then rethrows, because EXPECT_THROW checks only the type
  // of the exception.
  EXPECT_THROW(
      {
        try {
          console.CheckIo();
        } catch (const RunError& error) {
          EXPECT_EQ(error.Code(), 106);
          throw;
        }
      },
      RunError);
  EXPECT_EQ(console.io_error.Code(), 0) << "CheckIo clears the error it reports";
  EXPECT_NO_THROW(console.CheckIo());
}

TEST(Console, BytesAbove127ComeBackUnsigned) {
  // In UTF-8 the letter is the bytes C5 BC. Passed on as a signed char, the first would come back
  // as -59 instead of 197.
  MemoryConsoleIo io("ż\n");
  Console console(io);
  EXPECT_EQ(console.lines.PeekInputChar(), 0xC5);
}

TEST(Console, WithAnIoErrorPendingTextOperationsDoNothing) {
  MemoryConsoleIo io("5\n");
  Console console(io);
  console.io_error.Set(106);
  EXPECT_EQ(console.lines.PeekInputChar(), kEndOfInputChar);
  console.lines.NextInputChar();
  console.SkipLine();
  console.WriteText("a");
  console.WriteLine("b");
  EXPECT_EQ(io.Output(), "") << "nothing read, nothing written";
  // Throwing also clears the error, so the peek that follows reads the line that was left
  // untouched until now.
  EXPECT_THROW(console.CheckIo(), RunError);
  EXPECT_EQ(console.lines.PeekInputChar(), '5');
  EXPECT_EQ(io.Output(), "5\n");
}

TEST(Console, ReadKeyGivesKeysInArrivalOrder) {
  MemoryConsoleIo io("a\x1b[A\x1b", Kind::kTyped);
  Console console(io);
  console.keys.PushKey(Key::Character("w"));  // a window key that came first
  EXPECT_EQ(console.ReadKey(), 'w');
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), 0) << "Up has no character";
  // One key without a character takes two reads, so the second code must be kept between the calls
  // and come before any later key.
  EXPECT_EQ(console.ReadKey(), 72) << "its scan code follows";
  EXPECT_EQ(console.ReadKey(), 27) << "a lone Esc";
  console.keys.PushKey(Key::Extended(59));  // F1 in the window
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), 59);
  EXPECT_EQ(io.Output(), "") << "no echo";
}

TEST(Console, TypedKeysKeepTheirPlaceAmongWindowKeysDuringAPause) {
  MemoryConsoleIo io("t", Kind::kTyped);
  Console console(io);
  ScriptedWindow window;
  // Every look gives another w, so the order checked below shows that the pause queued the typed t
  // ahead of the first of them.
  window.on_pump = [](int) { return KeyEvent("w"); };
  console.keys.AttachWindow(&window);
  console.keys.PushKey(Key::Character("p"));
  console.Delay(14);
  // With the window detached, the reads below can only return what was queued during the pause,
  // not a w from a fresh look.
  console.keys.AttachWindow(nullptr);
  EXPECT_EQ(console.ReadKey(), 'p');
  EXPECT_EQ(console.ReadKey(), 't');
  EXPECT_EQ(console.ReadKey(), 'w');
}

TEST(Console, AtTheEndOfPipedInputReadKeyWaitsForTheWindow) {
  MemoryConsoleIo io(" ");
  Console console(io);
  ScriptedWindow window;
  // Two looks find nothing and the third gives the key, so a count of exactly 3 shows that ReadKey
  // keeps looking and stops as soon as it has a key.
  window.on_pump = [](int pump) { return pump == 3 ? KeyEvent("k") : WindowEvents{}; };
  console.keys.AttachWindow(&window);
  EXPECT_EQ(console.ReadKey(), ' ');
  EXPECT_EQ(window.pumps, 0) << "a piped byte needs no wait";
  EXPECT_EQ(console.ReadKey(), 'k');
  EXPECT_EQ(window.pumps, 3);
  EXPECT_GE(window.flushes, 1) << "the window shows what was drawn before the wait";
}

TEST(Console, WithNeitherInputNorWindowReadKeyDoesNotWaitForEver) {
  MemoryConsoleIo io("");
  Console console(io);
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar);
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar);
  // Nor with a screen whose keys are the terminal's (graphics on a terminal that was closed).
  ScriptedWindow screen;
  // If ReadKey waited on this screen all the same, the limit on empty looks in ScriptedWindow
  // would end the test with an exception.
  screen.gives_keys = false;
  console.keys.AttachWindow(&screen);
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar);
}

// The terminal's reports of its pointer, typed among the keys, go to the window; the keys
// around them keep their order.
TEST(Console, PointerReportsGoToTheWindowAndNeverAmongTheKeys) {
  // The first report carries its numbers as decimal text. The second is the old form, three bytes
  // after "\x1b[M", each 32 above its value: '!' is 33 and gives x = 1, '"' is 34 and gives y = 2.
  MemoryConsoleIo io("a\x1b[<35;640;12Mb\x1b[M#!\"c", Kind::kTyped);
  Console console(io);
  ScriptedWindow screen;
  screen.gives_keys = false;
  console.keys.AttachWindow(&screen);
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), 'b');
  EXPECT_EQ(console.ReadKey(), 'c');
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar);
  ASSERT_EQ(screen.pointer_reports.size(), 2u);
  EXPECT_EQ(screen.pointer_reports[0].kind, PointerReport::Kind::kPosition);
  EXPECT_EQ(screen.pointer_reports[0].x, 640);
  EXPECT_EQ(screen.pointer_reports[0].y, 12);
  EXPECT_EQ(screen.pointer_reports[1].kind, PointerReport::Kind::kCell);
  EXPECT_EQ(screen.pointer_reports[1].x, 1);
  EXPECT_EQ(screen.pointer_reports[1].y, 2);
}

TEST(Console, ConsecutivePausesArePlacedOnDeadlines) {
  MemoryConsoleIo io("");
  Console console(io);
  const auto start = io.Now();
  for (int i = 0; i < 199; ++i) console.Delay(14);
  // 199 pauses of 14 ms make 2786 ms. Nothing but the waits moves the in-memory clock here, so
  // each wait is the full 14.
  EXPECT_EQ(io.Now() - start, milliseconds(2786));
  ASSERT_EQ(io.Waits().size(), 199u);
  for (const double ms : io.Waits()) ASSERT_DOUBLE_EQ(ms, 14.0);

  // Time spent drawing between pauses is part of the pauses: the total stays the same.
  MemoryConsoleIo drawing("");
  Console paced(drawing);
  const auto drawing_start = drawing.Now();
  for (int i = 0; i < 199; ++i) {
    paced.Delay(14);
    drawing.AdvanceClock(milliseconds(3));
  }
  // The first wait is 14 ms. The other 198 are 11 each, as 3 ms of every step went into drawing,
  // so the pauses still end at 2786; the last 3 ms are the drawing after the final pause.
  EXPECT_EQ(drawing.Now() - drawing_start, milliseconds(2786 + 3));
  EXPECT_DOUBLE_EQ(drawing.Waits().front(), 14.0);
  EXPECT_DOUBLE_EQ(drawing.Waits().back(), 11.0);
}

// In the first case the pauses are due at 14, 28 and 42 ms. After the first, 20 ms of other work
// moves the clock to 34: the second is already late and waits 0, the third waits 42 - 34 = 8. When
// the chain starts afresh, the next pause counts from the current time and waits its full 14.
TEST(Console, PauseChainCatchesUpRestartsAfterAStallAndAfterAKeyRead) {
  const struct {
    const char* what;
    std::function<void(MemoryConsoleIo&, Console&)> between;
    std::vector<double> waits;
  } cases[] = {
      {"a little behind: caught up",
       [](MemoryConsoleIo& io, Console&) { io.AdvanceClock(milliseconds(20)); },
       {14, 0, 8}},
      {"far behind: starts afresh",
       [](MemoryConsoleIo& io, Console&) { io.AdvanceClock(milliseconds(500)); },
       {14, 14, 14}},
      {"after a key read: starts afresh",
       [](MemoryConsoleIo& io, Console& console) {
         // The key is queued beforehand so that ReadKey returns at once and adds no wait of its
         // own to the list.
         console.keys.PushKey(Key::Character("k"));
         io.AdvanceClock(milliseconds(30));
         console.ReadKey();
       },
       {14, 14, 14}},
  };
  for (const auto& c : cases) {
    MemoryConsoleIo io("");
    Console console(io);
    console.Delay(14);
    c.between(io, console);
    console.Delay(14);
    console.Delay(14);
    EXPECT_EQ(io.Waits(), c.waits) << c.what;
  }
}

TEST(Console, PausesReadTheWindowAndShowWhatWasDrawn) {
  MemoryConsoleIo io("");
  Console console(io);
  ScriptedWindow window;
  console.keys.AttachWindow(&window);
  console.Delay(14);
  console.Delay(14);
  EXPECT_EQ(window.pumps, 2);
  EXPECT_EQ(window.flushes, 2);
}

// What the break stop leaves: "^C" and a line end, and Halt(255).
void ExpectBreakStop(MemoryConsoleIo& io, const std::function<void()>& operation,
                     const std::string& output_before, const char* what) {
  try {
    operation();
    // Reached only if the operation returns normally. An exception other than Halt is not caught
    // here and fails the test by itself.
    ADD_FAILURE() << what << ": no break stop";
  } catch (const Halt& halt) {
    EXPECT_EQ(halt.Status(), 255) << what;
  }
  // Output() holds everything written since the console was made, so output_before must include
  // the marks of earlier stops.
  EXPECT_EQ(io.Output(), output_before + "^C\n") << what;
}

TEST(Console, TheBreakIsActedUponAtTheNextKeyReadOrConsoleWrite) {
  const struct {
    const char* what;
    std::function<void(Console&)> operation;
  } operations[] = {
      {"WriteText", [](Console& c) { c.WriteText("text"); }},
      {"WriteLine", [](Console& c) { c.WriteLine("text"); }},
      {"ClearScreen", [](Console& c) { c.ClearScreen(); }},
      {"ReadKey", [](Console& c) { c.ReadKey(); }},
      {"ReadConsoleLine", [](Console& c) { c.ReadConsoleLine(); }},
      {"PeekInputChar needing a line", [](Console& c) { c.lines.PeekInputChar(); }},
  };
  for (const auto& op : operations) {
    for (const bool from_window : {false, true}) {
      // The typed line and the terminal output would let every operation succeed and most of them
      // write something. Empty output before "^C" therefore shows that the break is acted on
      // before any reading, echoing or writing.
      MemoryConsoleIo io("typed ahead\r", Kind::kTyped, /*output_is_terminal=*/true);
      Console console(io);
      if (from_window) {
        console.keys.RequestBreak();  // Ctrl+Break in the window
      } else {
        io.Interrupt();  // the terminal's interrupt key
      }
      ExpectBreakStop(
          io, [&] { op.operation(console); }, "", op.what);
    }
  }
}

TEST(Console, TheBreakStopDiscardsTypedAheadKeys) {
  MemoryConsoleIo io("");
  Console console(io);
  // The key is queued before the break, so without the discard the second ReadKey would return it
  // instead of the end of input.
  console.keys.PushKey(Key::Character("a"));
  console.keys.RequestBreak();
  ExpectBreakStop(
      io, [&] { console.ReadKey(); }, "", "ReadKey");
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar) << "the queued key is gone";
}

TEST(Console, TheBreakWaitsForTheNextConsoleCallNotThePause) {
  MemoryConsoleIo io("");
  Console console(io);
  // The interrupt comes once, during a pause. All three waits must still take place, and the stop
  // follows only at WriteText.
  io.on_wait = [&io] {
    if (io.Waits().size() == 1) io.Interrupt();
  };
  console.Delay(14);
  console.Delay(14);
  console.Delay(14);
  EXPECT_EQ(io.Waits().size(), 3u);
  ExpectBreakStop(
      io, [&] { console.WriteText("x"); }, "", "WriteText after pauses");
}

TEST(Console, BreakWhileALineIsTyped) {
  // There is no Enter after 12, so the editor has to wait for more and finds the break in the
  // window. What was already echoed stays in front of "^C".
  MemoryConsoleIo io("12", Kind::kTyped);
  Console console(io);
  ScriptedWindow window;
  window.on_pump = [](int) { return BreakEvent(); };  // Ctrl+Break in the window
  console.keys.AttachWindow(&window);
  ExpectBreakStop(
      io, [&] { console.ReadConsoleLine(); }, "12", "ReadConsoleLine");
}

// Unlike a break, which lets pauses run on, a close ends the program from within the pause itself.
TEST(Console, ClosingTheWindowStopsAtOnce) {
  MemoryConsoleIo io("");
  Console console(io);
  ScriptedWindow window;
  window.on_pump = [](int) { return CloseEvent(); };
  console.keys.AttachWindow(&window);
  ExpectBreakStop(
      io, [&] { console.Delay(14); }, "", "a pause");
  // The first stop left "^C\n" in the same output, so it is passed as the text before the second
  // one.
  ExpectBreakStop(
      io, [&] { console.keys.BreakNow(); }, "^C\n", "BreakNow");
}

TEST(Console, ClearScreenWritesOnlyToATerminal) {
  MemoryConsoleIo terminal("", Kind::kTyped, /*output_is_terminal=*/true);
  Console on_terminal(terminal);
  on_terminal.WriteText("x");
  on_terminal.ClearScreen();
  // "\x1b[2J" erases the screen and "\x1b[H" moves the cursor to the top left. In a pipe or a file
  // these bytes would be stray characters in the text.
  EXPECT_EQ(terminal.Output(), "x\x1b[2J\x1b[H");

  MemoryConsoleIo pipe("");
  Console on_pipe(pipe);
  on_pipe.ClearScreen();
  EXPECT_EQ(pipe.Output(), "");
}

TEST(Console, RunErrorMessage) {
  const struct {
    int code;
    const char* location;
    const char* message;
  } cases[] = {
      {106, "ReadParameters", "Runtime error 106 at ReadParameters.\n"},
      {200, "DrawPlotScreen", "Runtime error 200 at DrawPlotScreen.\n"},
      {5, "X", "Runtime error 005 at X.\n"},
  };
  for (const auto& c : cases) {
    MemoryConsoleIo io("");
    Console console(io);
    // The code is padded with zeros to three digits, so 5 is shown as 005.
    console.text.WriteRunError(c.code, c.location);
    EXPECT_EQ(io.Output(), c.message);
  }
}

}  // namespace
}  // namespace dampplot
