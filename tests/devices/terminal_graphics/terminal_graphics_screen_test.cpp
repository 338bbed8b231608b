// The terminal as the graphics screen, on an in-memory terminal with a fake clock: what it
// sends on entering and leaving graphics mode, the console's text held meanwhile, the images
// within the rate limit, and the choice among devices.
#include "devices/terminal_graphics/terminal_graphics_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devices/terminal/terminal_graphics_mode.h"
#include "devices/terminal_graphics/multiplexer_passthrough.h"
#include "devices/terminal_graphics/sixel_encoder.h"
#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/detected_screen.h"
#include "platform/graphics/graphics_device.h"
#include "tests/devices/terminal_graphics/memory_graphics_terminal.h"

namespace dampplot {
namespace {

using Kind = MemoryConsoleIo::InputKind;

// Three answers in the order they are read: the text area is 520 pixels high and 660 wide, a cell
// is 13 high and 6 wide, and the attribute 4 in the last one stands for sixel. They agree with a
// window of 40 rows and 110 columns (40 x 13 = 520, 110 x 6 = 660); change one and the others must
// follow, or the row arithmetic in the tests below no longer holds.
constexpr const char* kCapableAnswers = "\x1b[4;520;660t\x1b[6;13;6t\x1b[?63;1;2;4;6;9c";
constexpr const char* kClearAndHome = "\x1b[2J\x1b[H";

// Rows and columns only. The pixel sizes are left at zero, so in the tests that use this finder
// they have to come from the typed answers.
std::optional<TerminalWindowSize> Terminal40x110() {
  return TerminalWindowSize{40, 110, 0, 0};
}

// The search goes on one character after the last match, so overlapping matches count too. The
// escape sequences looked for here cannot overlap themselves.
std::size_t CountOf(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The input is there before anything is asked: answers to the terminal questions first, then
// whatever keys or pointer reports a test wants read after them.
MemoryConsoleIo TypingTerminal(std::string input) {
  return MemoryConsoleIo(std::move(input), Kind::kTyped, true);
}

// One run's devices on an in-memory terminal.
// The terminal outlives them, so what they send as they go can be read.
struct TerminalRun {
  // Members are built in the order they are declared below, not in the order of this list: the
  // console comes before the screen, whose constructor is handed console.output.
  explicit TerminalRun(MemoryConsoleIo& terminal,
                       TerminalGraphicsScreen::TerminalFinder finder = Terminal40x110)
      : io(terminal),
        graphics_terminal(io),
        screen(graphics_terminal, console.output, std::move(finder)),
        graph(screen, console) {}

  // Goes through the same InitGraph call a program makes, with driver detection, so the questions,
  // the reading of the answers and the first image have all happened when it returns. A result of
  // 0 means graphics mode is on.
  bool Enter() {
    std::int16_t driver = kDetectDriver;
    std::int16_t mode = 0;
    graph.InitGraph(driver, mode, "");
    return graph.GraphResult() == 0;
  }

  // A reference to the test's own terminal, so run.io and the local variable are one object, and
  // its output can still be read after this struct is gone.
  MemoryConsoleIo& io;
  MemoryGraphicsTerminal graphics_terminal;
  Console console{io};
  TerminalGraphicsScreen screen;
  // Declared last, so it is destroyed first, while the screen and console it uses still exist. The
  // test that lets a run end in graphics mode depends on this order.
  GraphicsDevice graph;
};

TEST(TerminalGraphicsScreen, EntersGraphicsModeDrawsTheScreenAndLeavesIt) {
  MemoryConsoleIo terminal = TypingTerminal(kCapableAnswers);
  TerminalRun run(terminal);
  ASSERT_TRUE(run.Enter());
  // A copy, not a reference: its size marks where the output of the next step begins.
  const std::string entered = run.io.Output();
  ASSERT_EQ(entered.substr(0, kTerminalQuestions.size()), kTerminalQuestions);
  EXPECT_EQ(
      entered.substr(kTerminalQuestions.size()),
      std::string(kEnterTerminalGraphics) + EncodeSixel(run.graph.Pixels(), DirtyRect::Whole()))
      << "the cleared screen goes out whole at once";

  run.graph.SetColor(colors::kYellow);
  run.graph.Line(10, 100, 20, 100);
  run.console.Delay(20);  // a wait shows what is pending
  const std::string drawn = run.io.Output().substr(entered.size());
  Framebuffer expected_frame{};
  for (int x = 10; x <= 20; ++x) expected_frame.At(x, 100) = colors::kYellow;
  // What the terminal showed before the line was drawn. The encoder compares against it, which
  // leaves the black pixels around the line out of the image.
  const Framebuffer cleared{};
  // Row 100 lies in text row 100 / 13 = 7 counted from zero, so the cursor goes to row 8 counted
  // from one, and the image starts at pixel row 7 x 13 = 91. The line is then row 9 of the image,
  // in its second band of six.
  EXPECT_EQ(drawn, std::string(kScrollingMode) + "\x1b[8;1H" +
                       EncodeSixel(expected_frame, {10, 100, 20, 100}, &cleared, 7 * 13))
      << "only the changed pixels, in whole sixel bands from the top of their text row (cells "
         "of 13 pixels)";

  // Measured before the red line, so the comparison below would also catch an image of it: closing
  // drops a pending stroke instead of sending it.
  const std::size_t before_close = run.io.Output().size();
  run.graph.SetColor(colors::kRed);
  run.graph.Line(30, 100, 40, 100);  // drawn, not shown yet
  run.graph.CloseGraph();
  run.console.Delay(20);  // the console's waits no longer look at the screen
  EXPECT_EQ(run.io.Output().substr(before_close),
            std::string(kLeaveTerminalGraphics) + kClearAndHome);
}

// What a fatal signal's way out (ShownTerminalGraphics::LeaveNow) writes to standard output,
// read through a pipe put there.
std::string WrittenByTheHandler(ShownTerminalGraphics& shown) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  // Text still buffered in stdout would otherwise be able to reach the pipe and be taken for the
  // handler's.
  std::fflush(stdout);
  // Keeps the real standard output under another descriptor, so it can be put back before a failed
  // check prints anything.
  const int saved = dup(STDOUT_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  RestoreChild no_child;
  // Writes into the pipe while nobody reads it yet, so the sequence has to fit in the pipe's
  // buffer. The leave sequences are far shorter than that.
  shown.LeaveNow(no_child);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // The last write end still open, since restoring standard output closed the other one. Without
  // this the read loop below would wait for more instead of reaching the end.
  close(ends[1]);
  std::string written;
  char buffer[512];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);
  close(ends[0]);
  return written;
}

// Without SetLeave, the way out is the protocol's own sequence, with kEndKittyCommand in front of
// it for kitty. A sequence that was set replaces all of it and is written with nothing in front.
TEST(TerminalGraphicsScreen, AHandlerLeavesGraphicsModeByTheSequenceSetForIt) {
  for (const auto protocol : {TerminalGraphicsProtocol::kSixel, TerminalGraphicsProtocol::kKitty}) {
    ShownTerminalGraphics shown;
    shown.Mark(protocol);
    EXPECT_EQ(WrittenByTheHandler(shown),
              (protocol == TerminalGraphicsProtocol::kKitty ? std::string(kEndKittyCommand) : "") +
                  std::string(LeaveTerminalGraphicsSequence(protocol)))
        << "the protocol's own";
    const std::string through_tmux = LeaveGraphicsThrough(Multiplexer::kTmux, protocol);
    shown.SetLeave(through_tmux);
    // Marked anew because the first LeaveNow used the mark up. The second check below shows the
    // same: with no new Mark, LeaveNow writes nothing.
    shown.Mark(protocol);
    EXPECT_EQ(WrittenByTheHandler(shown), through_tmux);
    EXPECT_EQ(WrittenByTheHandler(shown), "") << "left once";
  }
}

TEST(TerminalGraphicsScreen, InsideTmuxEverythingForTheTerminalGoesThroughThePassthrough) {
  // tmux answers who it is, then the xterm outside through the passthrough, the pane at its
  // top-left corner.
  MemoryConsoleIo terminal = TypingTerminal("\x1b[>84;0;0c\x1b[?1;2c\x1b[1;1R\x1b[?63;1;2;4;6;9c");
  // 39 rows of 110 columns on 660 x 507 pixels make cells of 6 x 13, as in the other tests, but
  // here the finder gives the pixel sizes and the typed answers hold none.
  TerminalRun run(terminal, [] {
    return std::optional(TerminalWindowSize{39, 110, 660, 507, true});
  });
  ASSERT_TRUE(run.Enter());
  // A reference this time: it grows as the run writes, so the offsets taken below are positions in
  // one string.
  const std::string& out = run.io.Output();
  // kCursorBack closes the questions, so what follows it is the entering and the first image. The
  // questions themselves are not compared here.
  const std::size_t asked = out.find(kCursorBack) + kCursorBack.size();
  EXPECT_EQ(
      out.substr(asked),
      EnterGraphicsThrough(Multiplexer::kTmux, TerminalGraphicsProtocol::kSixel) +
          Passthrough(Multiplexer::kTmux, EncodeSixel(run.graph.Pixels(), DirtyRect::Whole())));

  run.graph.SetColor(colors::kYellow);
  run.graph.Line(10, 100, 20, 100);
  // Taken after Line(): the clock has not moved since graphics mode was entered, so the stroke is
  // still pending and goes out during the Delay below.
  const std::size_t before_line = out.size();
  run.console.Delay(20);
  Framebuffer expected_frame{};
  for (int x = 10; x <= 20; ++x) expected_frame.At(x, 100) = colors::kYellow;
  const Framebuffer cleared{};
  EXPECT_EQ(out.substr(before_line),
            Passthrough(Multiplexer::kTmux,
                        std::string(kScrollingMode) + "\x1b[8;1H" +
                            EncodeSixel(expected_frame, {10, 100, 20, 100}, &cleared, 7 * 13)));

  // A signal that ends the run now leaves graphics mode through the passthrough too.
  const std::string leave =
      LeaveGraphicsThrough(Multiplexer::kTmux, TerminalGraphicsProtocol::kSixel);
  // Entering has set the wrapped sequence for the signal handler; closing must clear it again, or
  // a later run outside the passthrough would leave by the wrong one. The empty string after
  // CloseGraph stands for the protocol's own.
  EXPECT_EQ(run.graphics_terminal.GraphicsLeave(), leave);
  const std::size_t before_close = out.size();
  run.graph.CloseGraph();
  EXPECT_EQ(out.substr(before_close), leave + kClearAndHome);
  EXPECT_EQ(run.graphics_terminal.GraphicsLeave(), "") << "the protocol's own again";
}

TEST(TerminalGraphicsScreen, HoldsTheConsolesTextUntilTheTerminalShowsTextAgain) {
  for (const bool closed_by_close_graph : {true, false}) {
    SCOPED_TRACE(closed_by_close_graph ? "CloseGraph" : "the run ends in graphics mode");
    MemoryConsoleIo terminal = TypingTerminal(kCapableAnswers);
    {
      // In a scope of its own, so that the destructors run before the output is checked. They have
      // to leave graphics mode and release the held text when CloseGraph was not called.
      TerminalRun run(terminal);
      ASSERT_TRUE(run.Enter());
      run.console.text.WriteRunError(207, "DrawCurves");
      run.console.text.WriteMessage("dampplot: the reason");
      EXPECT_EQ(CountOf(terminal.Output(), "Runtime error"), 0u) << "not onto the picture";
      EXPECT_TRUE(terminal.Messages().empty()) << "nor its reason";
      if (closed_by_close_graph) run.graph.CloseGraph();
    }  // otherwise the devices go as the program ends, graphics mode still on
    // The held text comes after the leave sequence in both cases. Only CloseGraph then clears the
    // screen; when the run just ends, the error message stays readable.
    const std::string expected_end = std::string(kLeaveTerminalGraphics) +
                                     "Runtime error 207 at DrawCurves.\n" +
                                     (closed_by_close_graph ? kClearAndHome : "");
    const std::string& out = terminal.Output();
    // Guards the subtraction below: with shorter output the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(out.size(), expected_end.size());
    EXPECT_EQ(out.substr(out.size() - expected_end.size()), expected_end);
    // CloseGraph followed by the destructors must not leave a second time.
    EXPECT_EQ(CountOf(out, kLeaveTerminalGraphics), 1u);
    EXPECT_EQ(terminal.Messages(), std::vector<std::string>{"dampplot: the reason"});
  }
}

TEST(TerminalGraphicsScreen, ATerminalThatCannotShowTheGraphicsIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::string input;
    TerminalGraphicsScreen::TerminalFinder finder;
    std::string written;
    std::string failure;
  };
  // The sizes in the second reason follow from its answer. 440 pixels over 110 columns give cells
  // 4 wide, and 300 over 40 rows give 7.5, rounded down to 7. So 640 / 4 = 160 columns are needed,
  // and 480 / 7 = 68.6, rounded up to 69 rows.
  const std::vector<Case> cases = {
      {"no sixel",
       "\x1b[4;520;660t\x1b[?62;1;6c"
       "k",
       Terminal40x110, std::string(kTerminalQuestions),
       "no terminal graphics: the terminal shows neither sixel graphics nor kitty's graphics "
       "protocol"},
      {"too small",
       "\x1b[4;300;440t\x1b[?63;4c"
       "k",
       Terminal40x110, std::string(kTerminalQuestions),
       "no terminal graphics: the terminal shows 440x300 pixels, fewer than 640x480: make it at "
       "least 160x69 cells (its cells are 4x7 pixels)"},
      {"not one terminal (not asked, so no reason)", "k",
       [] { return std::optional<TerminalWindowSize>(); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsoleIo terminal = TypingTerminal(c.input);
    TerminalRun run(terminal, c.finder);
    EXPECT_FALSE(run.Enter());
    EXPECT_EQ(run.screen.OpenFailure(), c.failure);
    EXPECT_EQ(run.io.Output(), c.written) << "no graphics mode entered";
    run.console.WriteText("Graph Error");
    EXPECT_EQ(run.io.Output(), c.written + "Graph Error") << "the console's text is not held";
    // The key stands directly behind the answers in the input, so this fails if reading the
    // answers takes a byte too many and does not put it back.
    EXPECT_EQ(run.console.ReadKey(), 'k') << "the key typed after the answers is kept";
  }
}

TEST(TerminalGraphicsScreen, ShowsTheDrawingAtMostSixtyTimesASecondAndAllOfItBeforeAWait) {
  MemoryConsoleIo terminal = TypingTerminal(kCapableAnswers);
  TerminalRun run(terminal);
  ASSERT_TRUE(run.Enter());
  // The terminal's fake clock, not real time. The 200 pauses of 14 ms must add up to 2.8 s, which
  // shows that sending images does not lengthen a pause.
  const auto start = run.io.Now();
  // ESC P opens a sixel image, so counting it counts images. The one sent on entering is
  // subtracted.
  const std::size_t images_at_start = CountOf(run.io.Output(), "\x1bP");
  // A curve's strokes: a short line, then the 14 ms pause, 200 times.
  run.graph.SetColor(colors::kLightGreen);
  for (int i = 0; i < 200; ++i) {
    run.graph.Line(static_cast<std::int16_t>(100 + i), 200, static_cast<std::int16_t>(101 + i),
                   static_cast<std::int16_t>(200 + i % 7));
    run.console.Delay(14);
  }
  const double seconds = std::chrono::duration<double>(run.io.Now() - start).count();
  const std::size_t images = CountOf(run.io.Output(), "\x1bP") - images_at_start;
  EXPECT_NEAR(seconds, 2.8, 0.01);
  // The 1 allows for an image right at the start, before any interval has passed. At sixty a
  // second the bounds are 84 and 169 images, fewer than the 200 strokes, so some images must carry
  // more than one stroke.
  EXPECT_LE(static_cast<double>(images), 1 + seconds * kPresentsPerSecond);
  EXPECT_GE(static_cast<double>(images), seconds * kPresentsPerSecond / 2)
      << "the progress is shown as it goes";

  // The last stroke is shown during the wait after it, and then nothing is left to show.
  run.graph.Line(400, 10, 401, 10);
  const std::size_t after_drawing = run.io.Output().size();
  run.console.Delay(20);
  const std::size_t after_wait = run.io.Output().size();
  EXPECT_GT(after_wait, after_drawing);
  run.console.Delay(20);
  EXPECT_EQ(run.io.Output().size(), after_wait);
  // BytesSent covers the images together with the cursor and mode sequences in front of them, but
  // neither the questions nor the entering sequence.
  EXPECT_EQ(run.screen.BytesSent(),
            static_cast<long>(run.io.Output().size() - kTerminalQuestions.size() -
                              kEnterTerminalGraphics.size()));
}

TEST(TerminalGraphicsScreen, EntersGraphicsModeAgainAfterAStopAndShowsTheWholeScreen) {
  MemoryConsoleIo terminal = TypingTerminal(kCapableAnswers);
  TerminalRun run(terminal);
  ASSERT_TRUE(run.Enter());
  run.graph.SetColor(colors::kRed);
  run.graph.Line(0, 0, 639, 479);
  // Sends the line before the stop, so nothing is pending afterwards. The whole image below can
  // then come only from entering again, not from a change in the drawing.
  run.console.Delay(20);
  const std::size_t before = terminal.Output().size();
  run.graphics_terminal.HandedBackByAStop();
  run.console.Delay(20);
  EXPECT_EQ(
      terminal.Output().substr(before),
      std::string(kEnterTerminalGraphics) + EncodeSixel(run.graph.Pixels(), DirtyRect::Whole()));
  EXPECT_TRUE(run.graphics_terminal.GraphicsShown());
}

TEST(TerminalGraphicsScreen, ClosedAfterAStopHandedTheTerminalBackLeavesNothingAgain) {
  MemoryConsoleIo terminal = TypingTerminal(kCapableAnswers);
  TerminalRun run(terminal);
  ASSERT_TRUE(run.Enter());
  run.graphics_terminal.HandedBackByAStop();  // and nothing drawn since
  // Measured after the stop, with no wait in between: a wait would enter graphics mode again, and
  // CloseGraph would then rightly send the leave sequence.
  const std::size_t before = terminal.Output().size();
  run.graph.CloseGraph();
  EXPECT_EQ(CountOf(terminal.Output().substr(before), kLeaveTerminalGraphics), 0u);
  EXPECT_FALSE(run.graphics_terminal.GraphicsShown());
}

TEST(TerminalGraphicsScreen, SpeaksKittysProtocolWhereTheTerminalAnswersItAndDeletesItsImages) {
  // The third answer accepts a kitty graphics query, and the last one still lists 4 for sixel, so
  // both protocols are on offer and the choice between them is put to the test.
  MemoryConsoleIo terminal =
      TypingTerminal("\x1b[4;520;660t\x1b[6;13;6t\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
  TerminalRun run(terminal);
  ASSERT_TRUE(run.Enter());
  EXPECT_EQ(run.screen.Protocol(), TerminalGraphicsProtocol::kKitty) << "preferred to sixel";
  // Runs alongside the screen's own images through the whole test. Its calls must stay in the
  // order in which the screen sends: whole, update, whole.
  KittyImages expected;
  // Width first, while the terminal's answer above gives the height first.
  expected.SetCellSize(6, 13);
  const std::string entered = run.io.Output().substr(kTerminalQuestions.size());
  EXPECT_EQ(entered, std::string(kEnterKittyGraphics) + expected.Whole(run.graph.Pixels()));
  EXPECT_EQ(CountOf(entered, "\x1bP"), 0u) << "no sixel image";

  run.graph.SetColor(colors::kYellow);
  run.graph.Line(10, 100, 20, 100);
  run.console.Delay(20);
  EXPECT_EQ(run.io.Output().substr(kTerminalQuestions.size() + entered.size()),
            expected.Update(run.graph.Pixels(), {10, 100, 20, 100}));

  const std::size_t before_stop = terminal.Output().size();
  run.graphics_terminal.HandedBackByAStop();
  run.console.Delay(20);
  EXPECT_EQ(terminal.Output().substr(before_stop),
            std::string(kEnterKittyGraphics) + expected.Whole(run.graph.Pixels()))
      << "the whole screen again, as a new base image";

  const std::size_t before_close = terminal.Output().size();
  run.graph.CloseGraph();
  EXPECT_EQ(terminal.Output().substr(before_close),
            std::string(kLeaveKittyGraphics) + kClearAndHome);
}

// Reads out the point it is given, right of column 100.
class PointReadout final : public PointerReadout {
 public:
  // An empty text means nothing lies under the pointer; the title is then the plain "plot",
  // without the dash.
  std::string TextAt(int x, int y) const override {
    return x > 100 ? "at " + std::to_string(x) + "," + std::to_string(y) : "";
  }
};

// The terminal's title shows the screen's own, and while a readout is set what lies under the
// pointer as the terminal reports it (in pixels once it says so, else in cells of 6x13 read at
// their centre); the reports are asked for then and turned off on leaving, with the title put
// back; the keys typed among the reports stay keys.
TEST(TerminalGraphicsScreen, TheTitleReadsOutWhatLiesUnderTheReportedPointer) {
  // Cells count from one and are read at their centre: 26;5 gives x = 25 x 6 + 3 = 153 and y = 4 x
  // 13 + 6 = 58. The old form adds 32 to each number, so ':' (58) is column 26, '%' (37) is row 5,
  // and '!' is column 1, where the readout is empty. In the second case the same cell is reported
  // twice, yet its title is written once.
  const struct {
    const char* what;
    std::string typed;  // after the answers
    std::vector<std::string> titles;
  } cases[] = {
      {"pixels",
       "\x1b[?1016;1$y\x1b[<35;150;60Mq\x1b[<35;50;60M\x1b[<35;640;479mr",
       {"plot - at 150,60", "plot", "plot - at 640,479"}},
      {"cells, the terminal says so",
       "\x1b[?1016;2$y\x1b[<35;26;5Mq\x1b[<35;26;5M\x1b[<35;27;5Mr",
       {"plot - at 153,58", "plot - at 159,58"}},
      {"cells, the terminal does not say", "\x1b[<35;26;5Mqr", {"plot - at 153,58"}},
      {"cells in the old form", "\x1b[M#:%q\x1b[M#!%r", {"plot - at 153,58", "plot"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryConsoleIo terminal = TypingTerminal(kCapableAnswers + c.typed);
    TerminalRun run(terminal);
    run.graph.SetWindowTitle("plot");
    ASSERT_TRUE(run.Enter());
    EXPECT_EQ(run.io.Output().substr(kTerminalQuestions.size()),
              std::string(kEnterTerminalGraphics) + TerminalTitleSequence("plot") +
                  EncodeSixel(run.graph.Pixels(), DirtyRect::Whole()));
    PointReadout readout;
    std::size_t at = run.io.Output().size();
    run.graph.SetPointerReadout(&readout);
    // Nothing asked for the reports before this point, as the exact match of the entering output
    // above shows.
    EXPECT_EQ(run.io.Output().substr(at), kPointerReportsOn);
    at = run.io.Output().size();
    // Reading a key also works through the reports before it, so the titles are written during
    // these two calls.
    EXPECT_EQ(run.console.ReadKey(), 'q');
    EXPECT_EQ(run.console.ReadKey(), 'r');
    std::string titles;
    for (const std::string& title : c.titles) titles += TerminalTitleSequence(title);
    EXPECT_EQ(run.io.Output().substr(at), titles);

    at = run.io.Output().size();
    run.graphics_terminal.HandedBackByAStop();
    run.console.Delay(20);
    // The title sent again is the last one shown, readout included, not the bare "plot".
    EXPECT_EQ(run.io.Output().substr(at), std::string(kEnterTerminalGraphics) +
                                              TerminalTitleSequence(c.titles.back()) +
                                              std::string(kPointerReportsOn) +
                                              EncodeSixel(run.graph.Pixels(), DirtyRect::Whole()))
        << "entered again: the title as it was, the reports asked for again";

    at = run.io.Output().size();
    run.graph.CloseGraph();
    // Nothing separate turns the reports off or restores the title; the leave sequence does both,
    // as the next test checks.
    EXPECT_EQ(run.io.Output().substr(at), std::string(kLeaveTerminalGraphics) + kClearAndHome);
  }
}

// The order inside the sequences matters: the title must be saved before anything replaces it, and
// restored after everything else is undone.
TEST(TerminalGraphicsScreen, EnteringAndLeavingKeepTheTerminalsTitleAndTurnThePointerOff) {
  EXPECT_TRUE(kEnterTerminalGraphics.starts_with("\x1b[22;0t")) << "the title pushed first";
  EXPECT_TRUE(kEnterKittyGraphics.starts_with("\x1b[22;0t"));
  for (const std::string_view leave : {kLeaveTerminalGraphics, kLeaveKittyGraphics}) {
    EXPECT_TRUE(leave.starts_with(kPointerReportsOff)) << "no report comes after it";
    EXPECT_TRUE(leave.ends_with("\x1b[23;0t")) << "the title popped last";
  }
}

TEST(TerminalGraphicsScreen, AsksNothingOfATerminalDescribedWithoutControlSequences) {
  // Input is a terminal and the finder returns a window, so the empty clear-screen sequence is
  // what marks this terminal as one without control sequences. Writes and messages land in one
  // string, so a single check covers both.
  class DumbIo final : public ConsoleIo, public GraphicsTerminal {
   public:
    std::string written;
    void Write(std::string_view bytes) override { written += bytes; }
    void WriteMessage(std::string_view line) override { written += line; }
    std::string_view ClearScreenSequence() const override { return {}; }
    bool InputIsTerminal() const override { return true; }
    int ReadByte(Clock::time_point, WatchedWindow) override { return kNoByte; }
    Clock::time_point Now() override { return {}; }
    void WaitUntil(Clock::time_point, WatchedWindow) override {}
    bool TakeInterrupt() override { return false; }
    ConsoleIo& Io() override { return *this; }
    void PutBack(std::string_view) override {}
    void AnswerStillDue() override {}
    void MarkGraphicsShown(TerminalGraphicsProtocol) override {}
    void MarkGraphicsLeft() override {}
    bool GraphicsShown() const override { return false; }
  } dumb;
  HeldText held(dumb);
  TerminalGraphicsScreen screen(dumb, held, Terminal40x110);
  EXPECT_FALSE(screen.Open(""));
  EXPECT_EQ(dumb.written, "");
  EXPECT_EQ(screen.OpenFailure(), "") << "not asked, so no reason of its own";
}

// While the text is held the console's writes and messages wait, in their order (a run-time
// error's reason would vanish with the picture); its pauses and key reads go on as before.
TEST(HeldText, HoldsTheConsolesWritesAndMessages) {
  MemoryConsoleIo io = TypingTerminal("k");
  Console console(io);
  console.WriteText("a");
  console.output.Hold();
  // Recorded among the waits at once, although the output is held.
  console.Delay(14);
  console.WriteText("b");
  console.text.WriteMessage("why");
  EXPECT_EQ(console.ReadKey(), 'k');
  console.WriteText("c");
  EXPECT_EQ(io.Output(), "a");
  EXPECT_TRUE(io.Messages().empty());
  EXPECT_EQ(io.Waits(), std::vector<double>{14.0});
  // Lets out b and c in the order written, after the a that was there before the hold. From here
  // on writes and messages pass straight through again.
  console.output.Release();
  EXPECT_EQ(io.Output(), "abc");
  EXPECT_EQ(io.Messages(), std::vector<std::string>{"why"});
  console.WriteText("d");
  console.text.WriteMessage("then");
  EXPECT_EQ(io.Output(), "abcd");
  EXPECT_EQ(io.Messages(), (std::vector<std::string>{"why", "then"}));
}

// The value is channel x 100 / 255, rounded to the nearest: 0xAA is 170, which gives 66.7 and so
// 67, while 1 gives 0.39 and so 0, and 2 gives 0.78 and so 1.
TEST(SixelEncoder, ColoursAreTheNearestWholePercent) {
  const std::vector<std::pair<int, int>> cases = {{0x00, 0}, {0x55, 33}, {0xAA, 67}, {0xFF, 100},
                                                  {1, 0},    {2, 1},     {128, 50}};
  for (const auto& [channel, percent] : cases) {
    EXPECT_EQ(SixelPercent(static_cast<std::uint8_t>(channel)), percent) << channel;
  }
}

// A band is six rows, so the top goes down to a multiple of 6 and the bottom up to one less than
// the next multiple: rows 5..6 become 0..11. The columns stay as they are. 479 already ends a
// band, because 480 = 80 x 6.
TEST(SixelEncoder, AnAreaGrowsToWholeBands) {
  struct Case {
    DirtyRect area, image;
  };
  const std::vector<Case> cases = {
      {{3, 0, 5, 0}, {3, 0, 5, 5}},
      {{3, 5, 5, 6}, {3, 0, 5, 11}},
      {{0, 6, 639, 11}, {0, 6, 639, 11}},
      {{7, 475, 9, 479}, {7, 474, 9, 479}},
      {DirtyRect::Whole(), DirtyRect::Whole()},
  };
  for (const Case& c : cases) EXPECT_EQ(SixelImageArea(c.area), c.image);
}

TEST(SixelEncoder, WritesOnlyTheAreaWithRepeatsAndOneDefinitionPerColour) {
  Framebuffer frame{};
  // Band 1 (rows 6..11): columns 2..9 white on rows 6 and 7, column 5 red on row 11.
  for (int x = 2; x <= 9; ++x) {
    frame.At(x, 6) = colors::kWhite;
    frame.At(x, 7) = colors::kWhite;
  }
  frame.At(5, 11) = colors::kRed;
  frame.At(0, 6) = colors::kBlue;  // outside the area: not sent
  // Rows 7..8 grow to the band 6..11, which brings in the red pixel on row 11. A sixel character
  // is 63 plus one bit per row, the top row being 1: black on rows 2..5 is 63 + 60 = '{', without
  // row 5 it is 63 + 28 = '[', and white on rows 0 and 1 is 63 + 3 = 'B'. Three equal characters
  // are written out, four become a repeat. The size 10;12 counts from the screen's corner.
  EXPECT_EQ(EncodeSixel(frame, {2, 7, 9, 8}),
            "\x1bP0;1;0q\"1;1;10;12"
            "#0;2;0;0;0#4;2;67;0;0#15;2;100;100;100"
            "-"             // band 0 is skipped
            "#0?\?{{{[!4{"  // black: rows 2..5 of the band, but not red's pixel at column 5
            "$#4!5\?_"      // red: row 5 of the band, five empty columns before it
            "$#15?\?!8B"    // white: rows 0 and 1, two empty columns before them
            "\x1b\\");
}

TEST(SixelEncoder, AnUpdatePaintsOnlyThePixelsThatDifferAndDefinesOnlyTheirColours) {
  Framebuffer shown{};
  for (int x = 0; x < 20; ++x) shown.At(x, 7) = colors::kWhite;
  Framebuffer frame = shown;
  frame.At(3, 7) = colors::kRed;     // white before
  frame.At(5, 8) = colors::kYellow;  // black before
  frame.At(0, 0) = colors::kBlue;    // outside the area: not sent
  // The image is 6 wide although the area reaches column 19: it ends at the last changed pixel,
  // column 5. Row 7 is row 1 of its band, so 63 + 2 = 'A'; row 8 is row 2, so 63 + 4 = 'C'.
  EXPECT_EQ(EncodeSixel(frame, {0, 6, 19, 11}, &shown),
            "\x1bP0;1;0q\"1;1;6;12"
            "#4;2;67;0;0#14;2;100;100;33"  // no black, no white: none of theirs changed
            "-"                            // band 0 is skipped
            "#4???A"                       // red: row 1 of the band at column 3
            "$#14!5?C"                     // yellow: row 2 at column 5
            "\x1b\\");
  EXPECT_EQ(EncodeSixel(shown, {0, 6, 19, 11}, &shown), "") << "nothing changed, no image";
}

// A colour stays selected across bands: each band starts with the colour the band before
// ended with, where it paints there, and selects it no more.
TEST(SixelEncoder, SelectsAColourOnlyWhereTheColourChanges) {
  Framebuffer frame{};
  for (int y = 0; y < 12; ++y) frame.At(1, y) = colors::kRed;  // column 1 red in both bands
  // '~' is 63 + 63, all six rows set. '$' goes back to the start of the band for the next colour
  // and '-' moves on to the next band. Empty columns after a colour's last pixel are not written,
  // so red is just "?~".
  EXPECT_EQ(EncodeSixel(frame, {0, 0, 3, 11}),
            "\x1bP0;1;0q\"1;1;4;12"
            "#0;2;0;0;0#4;2;67;0;0"
            "#0~?~~$#4?~-"  // band 0: black, then red
            "?~$#0~?~~"     // band 1: red still selected goes first, then black
            "\x1b\\");
  Framebuffer shown{};
  Framebuffer line = shown;
  for (int y = 0; y < 18; ++y) line.At(2, y) = colors::kYellow;  // three bands of one colour
  // Against a black screen only yellow needs painting, so one selection serves all three bands.
  EXPECT_EQ(EncodeSixel(line, {0, 0, 5, 17}, &shown),
            "\x1bP0;1;0q\"1;1;3;18"
            "#14;2;100;100;33"
            "#14?\?~-?\?~-?\?~"
            "\x1b\\");
}

TEST(SixelImages, UpdatesFollowWhatTheTerminalShows) {
  SixelImages images;
  Framebuffer frame{};
  EXPECT_EQ(images.Whole(frame), EncodeSixel(frame, DirtyRect::Whole()));
  frame.At(10, 10) = colors::kRed;
  const std::string first = images.Update(frame, {10, 10, 10, 10});
  EXPECT_NE(first, "");
  // Update remembers what it has sent, so the same frame and area give an empty string the second
  // time.
  EXPECT_EQ(images.Update(frame, {10, 10, 10, 10}), "") << "shown already";
  frame.At(10, 10) = colors::kBlack;
  frame.At(11, 10) = colors::kRed;
  // The state after the first update, built by hand. Compared with it, two pixels differ: the old
  // red one, which must be painted black, and the new red one.
  const Framebuffer before = [] {
    Framebuffer f{};
    f.At(10, 10) = colors::kRed;
    return f;
  }();
  EXPECT_EQ(images.Update(frame, {10, 10, 11, 10}), EncodeSixel(frame, {10, 10, 11, 10}, &before));
  EXPECT_EQ(images.Whole(frame), EncodeSixel(frame, DirtyRect::Whole())) << "whole again";
}

TEST(SixelImages, AnUpdateIsPlacedAtItsTextRowWhereThatIsShorterAndDoesNotScroll) {
  struct Case {
    const char* what;
    int rows;  // of 13 pixels each
    DirtyRect area;
    std::string prefix;  // before the image
    int top;             // the image's first row on the screen
  };
  // In turn, on one terminal: each case starts in the mode the one before left.
  const std::vector<Case> cases = {
      {"far down: from its row",
       40,
       {5, 300, 9, 301},
       std::string(kScrollingMode) + "\x1b[24;1H",
       23 * 13},
      {"again: already in scrolling mode", 40, {5, 310, 9, 310}, "\x1b[24;1H", 23 * 13},
      {"near the top: the empty bands are shorter", 40, {5, 7, 9, 7}, std::string(kDisplayMode), 0},
      {"the last row with one below it",
       40,
       {5, 470, 9, 479},
       std::string(kScrollingMode) + "\x1b[37;1H",
       36 * 13},
      {"the last row of 37: the cursor would scroll the screen",
       37,
       {5, 470, 9, 479},
       std::string(kDisplayMode),
       0},
  };
  SixelImages images;
  Framebuffer frame{};
  // The result is dropped on purpose: the call records the black screen as shown, so the updates
  // below are compared with it.
  images.Whole(frame);
  std::uint8_t colour = colors::kRed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    images.SetTextRows(13, c.rows);
    const Framebuffer shown = frame;
    // The last two cases cover the same area. With one colour throughout, the second of them would
    // change nothing and give an empty update.
    colour = colour == colors::kRed ? colors::kYellow : colors::kRed;
    for (int y = c.area.y0; y <= c.area.y1; ++y) {
      for (int x = c.area.x0; x <= c.area.x1; ++x) frame.At(x, y) = colour;
    }
    EXPECT_EQ(images.Update(frame, c.area), c.prefix + EncodeSixel(frame, c.area, &shown, c.top));
  }
}

// A screen that opens or not, and counts.
class StubScreen final : public Screen {
 public:
  // Whether it opens and the reason it gives are fixed here. The counters are public, so a test
  // can see which devices were tried, drawn to and closed.
  StubScreen(bool opens, std::string failure) : opens_(opens), failure_(std::move(failure)) {}
  int opened = 0, closed = 0, drawn = 0;
  bool Open(const std::string&) override {
    ++opened;
    return opens_;
  }
  std::string OpenFailure() const override { return failure_; }
  void Close() override { ++closed; }
  bool Drawn(const Framebuffer&, const DirtyRect&, long) override {
    ++drawn;
    return true;
  }
  ConsoleWindow* Window() override { return nullptr; }

 private:
  bool opens_;
  std::string failure_;
};

TEST(DetectedScreen, TakesTheFirstDeviceThatIsThereAndTellsWhyNoneIs) {
  StubScreen window(false, "no display: none set");
  StubScreen terminal(true, "");
  DetectedScreen detected({&window, &terminal});
  ASSERT_TRUE(detected.Open("t"));
  // The first device failed to open, so drawing and closing go to the second alone, and closing
  // leaves no device active.
  EXPECT_EQ(detected.Active(), &terminal);
  detected.Drawn(Framebuffer{}, DirtyRect::Whole(), 1);
  detected.Close();
  EXPECT_EQ(terminal.drawn, 1);
  EXPECT_EQ(terminal.closed, 1);
  EXPECT_EQ(window.closed, 0);
  EXPECT_EQ(detected.Active(), nullptr);

  StubScreen first(true, "");
  StubScreen second(true, "");
  DetectedScreen both({&first, &second});
  ASSERT_TRUE(both.Open("t"));
  EXPECT_EQ(second.opened, 0) << "a window there: the terminal is not asked";

  StubScreen no_terminal(false, "no terminal graphics: the terminal did not answer");
  DetectedScreen none({&window, &no_terminal});
  EXPECT_FALSE(none.Open("t"));
  // The reasons are joined in the order the devices were tried, one to a line.
  EXPECT_EQ(none.OpenFailure(),
            "no display: none set\nno terminal graphics: the terminal did not answer");
  // With no device active, closing must not reach those that failed to open.
  none.Close();
  EXPECT_EQ(no_terminal.closed, 0);

  StubScreen not_asked(false, "");
  DetectedScreen window_only({&window, &not_asked});
  EXPECT_FALSE(window_only.Open("t"));
  // An empty reason is left out altogether, without a blank line in its place.
  EXPECT_EQ(window_only.OpenFailure(), "no display: none set") << "a device not there to ask";
}

}  // namespace
}  // namespace dampplot
