// Asking the terminal whether it can show the graphics: answers as terminals give them (whole,
// split, late, or not at all) and keys typed meanwhile, on a terminal whose bytes arrive at
// set times of a fake clock.
#include "devices/terminal_graphics/terminal_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "tests/devices/terminal_graphics/memory_graphics_terminal.h"

namespace dampplot {
namespace {

using std::chrono::milliseconds;

// The size reports give height before width: 520 by 660 pixels of text area, then cells 13 high
// and 6 wide. The 4 among the later device attributes announces sixel, and these attributes come
// last because the query stops reading at them.
constexpr const char* kXtermAnswers = "\x1b[4;520;660t\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;22c";
// kitty 0.26: the image question answered, no sixel attribute.
constexpr const char* kKittyAnswers = "\x1b[4;600;1000t\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
// Kept apart from the full kitty answers so that rows can put it among other size reports, keys or
// a sixel attribute. The closing ESC and backslash belong to the answer; without them the string
// would swallow what follows.
constexpr const char* kKittyOk = "\x1b_Gi=31;OK\x1b\\";

// Bytes that arrive when the fake clock reaches their time; reading waits for them on it.
class TimedTerminal final : public ConsoleIo, public GraphicsTerminal {
 public:
  // One burst of bytes sharing an arrival time, counted from the start of the fake clock.
  // Splitting an answer over several of these, even between ESC and the backslash that ends a
  // string, tests that the query keeps its parsing state from one read to the next.
  struct Arrival {
    milliseconds at;
    std::string bytes;
  };
  // Flattens the bursts into single bytes, each stamped with its burst's time. List arrivals in
  // ascending time: ReadByte looks only at the front byte, so a late one placed first would hold
  // back earlier ones behind it. Arrival does not depend on what was written, so a row must itself
  // place answers after their questions.
  explicit TimedTerminal(std::vector<Arrival> arrivals) {
    for (const Arrival& a : arrivals) {
      for (const char c : a.bytes) bytes_.push_back({start_ + a.at, c});
    }
  }

  // Collects the writes in order without separators, so a test compares the whole conversation as
  // one string, however many writes it took.
  std::string written;
  // Only a record for the assertions: these bytes do not return through ReadByte. The test with a
  // real Console covers that they are read again.
  std::string put_back;

  void Write(std::string_view bytes) override { written += bytes; }
  void WriteMessage(std::string_view) override {}
  std::string_view ClearScreenSequence() const override { return kAnsiClearAndHome; }
  bool InputIsTerminal() const override { return true; }
  // Plays the wait for one byte by moving the clock instead of sleeping. With a deadline at 1000
  // ms, a byte due at 700 is returned with the clock at 700, while one due at 1050 gives kNoByte
  // with the clock at 1000.
  int ReadByte(Clock::time_point deadline, WatchedWindow) override {
    if (next_ == bytes_.size()) {
      // With nothing left to arrive the whole wait passes at once. Without this step a caller that
      // loops until its deadline would never see time move. The max keeps the clock from running
      // back when the deadline is already past.
      now_ = std::max(now_, deadline);
      return kNoByte;
    }
    const Byte& byte = bytes_[next_];
    // A byte due exactly at the deadline still counts as in time. A later one is not consumed, so
    // it stays at the front for the next read and shows up in Unread.
    if (byte.at > deadline) {
      now_ = std::max(now_, deadline);
      return kNoByte;
    }
    // A byte that has already arrived costs no time, so the rest of a burst is read at the same
    // clock reading as its first byte.
    now_ = std::max(now_, byte.at);
    ++next_;
    // The cast keeps bytes from 0x80 up positive where char is signed, so they cannot come out as
    // negative results.
    return static_cast<unsigned char>(byte.value);
  }
  // Time stands still between calls; only ReadByte and WaitUntil move it. This makes the elapsed
  // times exact enough to compare for equality.
  Clock::time_point Now() override { return now_; }
  void WaitUntil(Clock::time_point deadline, WatchedWindow) override {
    now_ = std::max(now_, deadline);
  }
  // No interrupt ever comes, so a query here ends by its answers or by its deadline.
  bool TakeInterrupt() override { return false; }
  // The same object is both the terminal and its input and output, so questions, arriving bytes,
  // put-back keys and the clock share one state that the test can inspect afterwards.
  ConsoleIo& Io() override { return *this; }
  void PutBack(std::string_view bytes) override { put_back += bytes; }
  // Remembers that the query gave up with an answer outstanding. The tests require this exactly
  // when the verdict's report says it was not answered.
  void AnswerStillDue() override { answer_due = true; }
  bool answer_due = false;
  void MarkGraphicsShown(TerminalGraphicsProtocol) override {}
  void MarkGraphicsLeft() override {}
  bool GraphicsShown() const override { return false; }

  // Fake time used since construction, not the time the test took to run: answers at 3 ms that are
  // read to their end give 3 ms.
  milliseconds Elapsed() const { return std::chrono::duration_cast<milliseconds>(now_ - start_); }
  // The bytes the query left unread.
  std::string Unread() const {
    // Copies from the first undelivered byte on without consuming, so it can be called repeatedly.
    // Bytes not yet due by the clock are included too.
    std::string rest;
    for (std::size_t i = next_; i < bytes_.size(); ++i) rest += bytes_[i].value;
    return rest;
  }

 private:
  struct Byte {
    Clock::time_point at;
    char value;
  };
  // Must be declared before now_, which is initialized from it. Both are set before the
  // constructor's body runs, which adds the arrival offsets to this start.
  Clock::time_point start_ = Clock::time_point() + std::chrono::hours(1);
  Clock::time_point now_ = start_;
  std::vector<Byte> bytes_;
  // Index of the first byte not yet handed out. It only grows, and equals the size of bytes_ once
  // everything has been read.
  std::size_t next_ = 0;
};

// Rows, columns, then width and height in pixels. The zeros mean that the window tells no pixels,
// so a size must come from the terminal's reports.
constexpr TerminalWindowSize kWindow80x25{25, 80, 0, 0};

// One row of the table: what arrives and when, the window's own size, and the verdict expected
// from them. Rows are filled by position, so a new field belongs at the end with a default, or
// each row must change.
struct QueryCase {
  const char* name;
  std::vector<TimedTerminal::Arrival> arrivals;
  // Used where the terminal's reports leave a gap. A cell of 10x20 in 80x25 cells gives 800x500.
  // With window pixels only, 664/110 is 6 and 524/40 is 13 in whole pixels, so the area is 110*6 =
  // 660 by 40*13 = 520 and the border falls away.
  TerminalWindowSize size;
  bool capable;
  // Compared word for word, numbers included. The cell counts round up: 640/6 gives 107 columns
  // and 480/13 gives 37 rows. Without a cell report, 1000x479 over 80x25 makes cells of 12x19,
  // hence 54x26.
  const char* reason;  // when not capable
  // Holds whatever is not a complete awaited answer: a lone ESC before the ESC of a report, a size
  // report with a number missing, or an answer the deadline cut in the middle. Complete string
  // replies that nobody asked for are dropped and do not appear here.
  const char* typed;   // the bytes put back for the console
  // Checked for refused terminals too: a size report that came in time counts even if the device
  // attributes never follow, and 0 means no size was learned. A product too large for int is
  // clamped: 30000000*80 exceeds it and gives the maximum, while 30000000*25 = 750000000 fits.
  int width, height;   // the text area as judged
  // The default lets sixel rows leave it out. Kitty's protocol wins when both are announced; a
  // refusal of the image question falls back to sixel if attribute 4 is there. A 4 in first place
  // is the device class and does not count.
  TerminalGraphicsProtocol protocol = TerminalGraphicsProtocol::kSixel;  // when capable
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QueryCase. Without it a failure would print the raw bytes of the struct instead of the row's
// name.
void PrintTo(const QueryCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalQueryTable : public ::testing::TestWithParam<QueryCase> {};

// Runs one query per row and checks both sides of it: what the terminal was sent and got back, and
// what was concluded.
TEST_P(TerminalQueryTable, JudgesTheAnswersAndKeepsTheKeys) {
  const QueryCase& c = GetParam();
  TimedTerminal terminal(c.arrivals);
  const TerminalVerdict verdict = QueryTerminal(terminal, c.size);

  // The questions are the same for each row, also when nothing answers: they go out in full and
  // are not adapted to the answers.
  EXPECT_EQ(terminal.written, kTerminalQuestions);
  EXPECT_EQ(verdict.capable, c.capable) << verdict.reason;
  // The reason is checked only on refusal; the empty strings in the capable rows are placeholders.
  if (!c.capable) {
    EXPECT_EQ(verdict.reason, c.reason);
  }
  EXPECT_EQ(terminal.put_back, c.typed) << "keys typed during the query, in their order";
  EXPECT_EQ(verdict.width, c.width);
  EXPECT_EQ(verdict.height, c.height);
  if (c.capable) {
    EXPECT_EQ(verdict.protocol, c.protocol);
  }
  // Rows with silence or an answer at 1050 ms run into this bound. The fake clock stops at the
  // deadline it is given, so a second wait added to the query would show up here.
  EXPECT_LE(terminal.Elapsed(), kTerminalAnswerWait) << "the wait is bounded";
  EXPECT_EQ(terminal.answer_due, !verdict.report.answered)
      << "an answer not come is dropped when the terminal is given back";
}

// Each row name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. The sizes sit around the 640x480 minimum on purpose: exactly 640x480 passes, while
// 1000x479 fails by a single row of pixels.
INSTANTIATE_TEST_SUITE_P(
    Answers, TerminalQueryTable,
    ::testing::Values(
        QueryCase{"xterm_vt340",
                  {{milliseconds(3), kXtermAnswers}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  660,
                  520},
        QueryCase{"no_answer", {}, kWindow80x25, false, "the terminal did not answer", "", 0, 0},
        QueryCase{"kitty",
                  {{milliseconds(3), kKittyAnswers}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  1000,
                  600,
                  TerminalGraphicsProtocol::kKitty},
        QueryCase{"kitty_protocol_refused",
                  {{milliseconds(3),
                    "\x1b[4;600;1000t\x1b_Gi=31;EINVAL:unsupported format\x1b\\\x1b[?62;c"}},
                  kWindow80x25,
                  false,
                  "the terminal shows neither sixel graphics nor kitty's graphics protocol",
                  "",
                  1000,
                  600},
        QueryCase{"both_protocols_kitty_preferred",
                  {{milliseconds(3),
                    std::string("\x1b[4;520;660t\x1b[6;13;6t") + kKittyOk + "\x1b[?62;4;22c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  660,
                  520,
                  TerminalGraphicsProtocol::kKitty},
        QueryCase{"kitty_refused_sixel_spoken",
                  {{milliseconds(3), "\x1b_Gi=31;ENOTSUP:no\x1b\\" + std::string(kXtermAnswers)}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  660,
                  520,
                  TerminalGraphicsProtocol::kSixel},
        QueryCase{"kitty_answer_split_over_reads",
                  {{milliseconds(1), "\x1b[4;600;1000t\x1b_"},
                   {milliseconds(30), "Gi=31;O"},
                   {milliseconds(60), "K\x1b"},
                   {milliseconds(90), "\\\x1b[?62c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  1000,
                  600,
                  TerminalGraphicsProtocol::kKitty},
        // Replies not asked for are string sequences, dropped whole however long; one the wait
        // cuts short goes back to the console, whose key decoder drops it with its rest.
        QueryCase{
            "an_image_reply_over_256_bytes_before_the_answers",
            {{milliseconds(3), "\x1b_Gi=9;" + std::string(300, 'A') + "\x1b\\" + kXtermAnswers}},
            kWindow80x25,
            true,
            "",
            "",
            660,
            520},
        QueryCase{"string_replies_among_the_answers",
                  {{milliseconds(3),
                    "\x1b[4;520;660t\x1bP1$r0m\x1b\\\x1b]11;rgb:0/0/0\x07\x1b^pm\x1b\\"
                    "\x1bXsos\x1b\\\x1b[6;13;6t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  660,
                  520},
        QueryCase{"a_reply_cut_by_the_wait",
                  {{milliseconds(3), "\x1b[4;520;660t\x1bP1$r0"},
                   {milliseconds(1100), "m\x1b\\\x1b[?63;4c"}},
                  kWindow80x25,
                  false,
                  "the terminal did not answer",
                  "\x1bP1$r0",
                  660,
                  520},
        QueryCase{"alt_p_typed_before_the_answers",
                  {{milliseconds(0), "\x1bP"}, {milliseconds(3), kXtermAnswers}},
                  kWindow80x25,
                  true,
                  "",
                  "\x1bP",
                  660,
                  520},
        QueryCase{"kitty_answer_after_the_wait",
                  {{milliseconds(1050), kKittyAnswers}},
                  kWindow80x25,
                  false,
                  "the terminal did not answer",
                  "",
                  0,
                  0},
        QueryCase{"kitty_with_keys_among_the_answers",
                  {{milliseconds(0), "x"},
                   {milliseconds(2), "\x1b[4;600;1000t"},
                   {milliseconds(3), "\x1b[B"},  // cursor down, typed between the answers
                   {milliseconds(4), kKittyOk},
                   {milliseconds(5), "y\x1b[?62c"}},
                  kWindow80x25,
                  true,
                  "",
                  "x\x1b[By",
                  1000,
                  600,
                  TerminalGraphicsProtocol::kKitty},
        QueryCase{
            "kitty_too_small_says_how_many_cells",
            {{milliseconds(2),
              std::string("\x1b[4;312;480t\x1b[6;13;6t") + kKittyOk + "\x1b[?62c"}},
            kWindow80x25,
            false,
            "the terminal shows 480x312 pixels, fewer than 640x480: make it at least 107x37 cells "
            "(its cells are 6x13 pixels)",
            "",
            480,
            312},
        QueryCase{"kitty_without_its_cell_size",
                  {{milliseconds(2), std::string("\x1b[4;600;1000t") + kKittyOk + "\x1b[?62c"}},
                  TerminalWindowSize{0, 0, 0, 0},
                  false,
                  "the terminal did not tell the size of its cells",
                  "",
                  1000,
                  600},
        QueryCase{"no_sixel_attribute",
                  {{milliseconds(2), "\x1b[4;520;660t\x1b[6;13;6t\x1b[?62;1;2;6;9c"}},
                  kWindow80x25,
                  false,
                  "the terminal shows neither sixel graphics nor kitty's graphics protocol",
                  "",
                  660,
                  520},
        QueryCase{"attribute_4_only_as_the_device_class",
                  {{milliseconds(2), "\x1b[4;520;660t\x1b[?4;6c"}},
                  kWindow80x25,
                  false,
                  "the terminal shows neither sixel graphics nor kitty's graphics protocol",
                  "",
                  660,
                  520},
        QueryCase{
            "too_small",
            {{milliseconds(2), "\x1b[4;312;480t\x1b[6;13;6t\x1b[?63;4c"}},
            kWindow80x25,
            false,
            "the terminal shows 480x312 pixels, fewer than 640x480: make it at least 107x37 cells "
            "(its cells are 6x13 pixels)",
            "",
            480,
            312},
        QueryCase{
            "one_pixel_short_in_height",
            {{milliseconds(2), "\x1b[4;479;1000t\x1b[?63;4c"}},
            kWindow80x25,
            false,
            "the terminal shows 1000x479 pixels, fewer than 640x480: make it at least 54x26 cells "
            "(its cells are 12x19 pixels)",
            "",
            1000,
            479},
        QueryCase{"exactly_640x480",
                  {{milliseconds(2), "\x1b[4;480;640t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  640,
                  480},
        QueryCase{"answers_split_over_reads",
                  {{milliseconds(1), "\x1b[4;5"},
                   {milliseconds(40), "20;660t\x1b"},
                   {milliseconds(80), "[6;13;6t\x1b[?63;"},
                   {milliseconds(150), "4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  660,
                  520},
        // Over SSH the answers take a round trip.
        QueryCase{"answer_after_a_long_round_trip",
                  {{milliseconds(700), kXtermAnswers}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  660,
                  520},
        QueryCase{"answer_after_the_wait",
                  {{milliseconds(1050), kXtermAnswers}},
                  kWindow80x25,
                  false,
                  "the terminal did not answer",
                  "",
                  0,
                  0},
        QueryCase{"device_attributes_cut_off_by_the_wait",
                  {{milliseconds(5), "\x1b[4;520;660t\x1b[?63;"}, {milliseconds(1100), "4c"}},
                  kWindow80x25,
                  false,
                  "the terminal did not answer",
                  "\x1b[?63;",
                  660,
                  520},
        QueryCase{"keys_before_among_and_around_the_answers",
                  {{milliseconds(0), "ab"},
                   {milliseconds(5), "\x1b[4;520;660t"},
                   {milliseconds(6), "\x1b[A"},  // cursor up, typed between the answers
                   {milliseconds(7),
                    "\x1b"
                    "c"},  // Alt+c
                   {milliseconds(8), "\x1b[6;13;6t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "ab\x1b[A\x1b"
                  "c",
                  660,
                  520},
        QueryCase{"escape_typed_alone_then_escape_of_an_answer",
                  {{milliseconds(0), "\x1b"}, {milliseconds(1), "\x1b[4;520;660t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "\x1b",
                  660,
                  520},
        QueryCase{"a_typed_sequence_that_looks_like_a_size_report",
                  {{milliseconds(0), "\x1b[5;1;2t\x1b[4;520t"},
                   {milliseconds(2), "\x1b[4;520;660t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "\x1b[5;1;2t\x1b[4;520t",
                  660,
                  520},
        // Terminals that do not tell the text area: the cell size, or the window's pixels.
        QueryCase{"cell_size_only",
                  {{milliseconds(2), "\x1b[6;20;10t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  800,
                  500},
        QueryCase{"cell_size_too_large_to_multiply_out",
                  {{milliseconds(2), "\x1b[6;30000000;30000000t\x1b[?63;4c"}},
                  kWindow80x25,
                  true,
                  "",
                  "",
                  std::numeric_limits<int>::max(),
                  750'000'000},
        QueryCase{"window_pixels_only_with_a_border",
                  {{milliseconds(2), "\x1b[?63;1;2;4;6;9;15;16;22;28c"}},
                  TerminalWindowSize{40, 110, 664, 524},
                  true,
                  "",
                  "",
                  660,
                  520},
        QueryCase{"no_size_at_all",
                  {{milliseconds(2), "\x1b[?63;4c"}},
                  kWindow80x25,
                  false,
                  "the terminal did not tell its size in pixels",
                  "",
                  0,
                  0}),
    [](const ::testing::TestParamInfo<QueryCase>& param) { return std::string(param.param.name); });

// The device attributes end the query even though more input is ready. The two letters arrive in
// the same burst at 3 ms, so reading a single byte too many would take the x away from the
// console.
TEST(TerminalQuery, StopsReadingAtTheDeviceAttributesAndLeavesWhatFollows) {
  TimedTerminal terminal({{milliseconds(3), std::string(kXtermAnswers) + "xy"}});
  EXPECT_TRUE(QueryTerminal(terminal, kWindow80x25).capable);
  EXPECT_EQ(terminal.Elapsed(), milliseconds(3)) << "no waiting once the last answer came";
  EXPECT_EQ(terminal.Unread(), "xy");
}

// Here the put-back bytes go through a real Console. The q is read by the query ahead of the
// answers, the r is still unread, and the console must deliver them in the order typed.
TEST(TerminalQuery, KeysTypedDuringTheQueryReachTheConsoleFirst) {
  // Through the console's own input: the keys read along with the answers come again before
  // those typed after them.
  MemoryConsoleIo io("q\x1b[4;480;640t\x1b[?63;4cr", MemoryConsoleIo::InputKind::kTyped);
  // Console and graphics terminal are built on the same io, which is how keys put back by the
  // query can reach ReadKey.
  Console console(io);
  MemoryGraphicsTerminal terminal(io);
  EXPECT_TRUE(QueryTerminal(terminal, kWindow80x25).capable);
  EXPECT_EQ(console.ReadKey(), 'q');
  EXPECT_EQ(console.ReadKey(), 'r');
  // The end of input right after the r shows that no piece of an answer was left behind to be
  // taken for keys.
  EXPECT_EQ(console.ReadKey(), kEndOfInputChar);
}

// --- a pane of a multiplexer ------------------------------------------------------------------

// tmux 3.3a and GNU screen 4.9 answer the first questions themselves; the terminal outside
// answers through their passthrough.
constexpr const char* kTmuxAnswers = "\x1b[>84;0;0c\x1b[?1;2c";
// Differs from the tmux answers only in the secondary device attributes, the reply that starts
// with ESC [ >. A first number of 83 goes with kScreen in the rows below and 84 with kTmux; the
// plain attributes that follow are identical and end the first round.
constexpr const char* kScreenAnswers = "\x1b[>83;40900;0c\x1b[?1;2c";
// Debian's xterm -ti vt340 outside, the cursor at the pane's top-left corner.
constexpr const char* kXtermOutside = "\x1b[1;1R\x1b[?63;1;2;4;6;9;15;16;22;28c";
// tmux's one pane in a window of 110x40 cells of 6x13 pixels, the status line below it: tmux
// gives the pane's size in pixels too.
constexpr TerminalWindowSize kTmuxPane{39, 110, 660, 507, true};

// Like QueryCase, for a query in two rounds: the arrivals hold the multiplexer's own answers first
// and then those of the terminal outside.
struct MultiplexerCase {
  const char* name;
  std::vector<TimedTerminal::Arrival> arrivals;
  // Decides the size here, as the text area is not asked outside. For tmux 660/110 and 507/39 give
  // cells of 6x13. For screen 664/110 and 524/40 give the same cells, so 660x520 remains without
  // the border. The fifth value, true, says that the environment names a multiplexer.
  TerminalWindowSize size;
  Multiplexer multiplexer;  // whose passthrough the second questions go through
  bool capable;
  // Names the multiplexer first, then the obstacle. A cursor report of ESC [ 1;61 R means row 1,
  // column 61, and refuses the pane although the terminal outside speaks sixel, because images are
  // drawn from the terminal's top-left corner.
  const char* reason;  // when not capable
  const char* typed;
  // Expected in refused rows as well: a misplaced pane, or one whose outer terminal stays silent,
  // still has its size judged from the window.
  int width, height;
  TerminalGraphicsProtocol protocol = TerminalGraphicsProtocol::kSixel;
};

void PrintTo(const MultiplexerCase& c, std::ostream* out) {
  *out << c.name;
}

class MultiplexerQueryTable : public ::testing::TestWithParam<MultiplexerCase> {};

// The first round finds out who answers, and the second reaches the terminal outside through that
// multiplexer's passthrough. Both rounds run on one fake clock and one stream of bytes.
TEST_P(MultiplexerQueryTable, AsksTheTerminalOutsideThroughThePassthrough) {
  const MultiplexerCase& c = GetParam();
  TimedTerminal terminal(c.arrivals);
  const TerminalVerdict verdict = QueryTerminal(terminal, c.size);

  // Asked who answers, then the terminal outside without the size of its text area, the cursor
  // put back: kitty's question, an APC string that tmux would take for the pane's title, goes
  // only inside the passthrough.
  const std::string outside_questions =
      "\x1b[6n\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
  // Fixes the order of the three parts, and that the cursor is put back even when nobody answers
  // the second round. The wrapping is built by Passthrough itself, so this checks the questions
  // and the choice of multiplexer, not the bytes of the wrapper.
  EXPECT_EQ(terminal.written, std::string(kMultiplexerQuestions) +
                                  Passthrough(c.multiplexer, outside_questions) +
                                  std::string(kCursorBack));
  // Holds for refusals too, so the multiplexer is known even when the terminal outside never
  // replied.
  EXPECT_EQ(verdict.multiplexer, c.multiplexer);
  EXPECT_EQ(verdict.capable, c.capable) << verdict.reason;
  if (!c.capable) {
    EXPECT_EQ(verdict.reason, c.reason);
  } else {
    EXPECT_EQ(verdict.protocol, c.protocol);
  }
  // Keys from both rounds join in one string: the a arrives before tmux's answers at 2 ms, the b
  // and cursor up at 5 ms, before the outer answers at 9 ms.
  EXPECT_EQ(terminal.put_back, c.typed) << "keys typed during both questions, in their order";
  EXPECT_EQ(verdict.width, c.width);
  EXPECT_EQ(verdict.height, c.height);
  // Twice the wait, since each round may use up its own. The rows where only the multiplexer
  // answers spend nearly nothing on the first and run the second to its deadline.
  EXPECT_LE(terminal.Elapsed(), 2 * kTerminalAnswerWait) << "each wait is bounded";
  EXPECT_EQ(terminal.answer_due, !verdict.report.answered);
}

// The multiplexer's answers come at 2 ms and the outer ones at 9 ms, so a first round that read
// past its device attributes would swallow answers meant for the second. A row without outer
// answers stands for a passthrough that lets nothing through.
INSTANTIATE_TEST_SUITE_P(
    Panes, MultiplexerQueryTable,
    ::testing::Values(
        MultiplexerCase{"tmux_in_xterm",
                        {{milliseconds(2), kTmuxAnswers}, {milliseconds(9), kXtermOutside}},
                        kTmuxPane,
                        Multiplexer::kTmux,
                        true,
                        "",
                        "",
                        660,
                        507},
        MultiplexerCase{"tmux_passthrough_off",
                        {{milliseconds(2), kTmuxAnswers}},
                        kTmuxPane,
                        Multiplexer::kTmux,
                        false,
                        "inside tmux, whose passthrough is off: 'tmux set -g allow-passthrough on' "
                        "lets the graphics through",
                        "",
                        660,
                        507},
        MultiplexerCase{"tmux_pane_right_of_another",
                        {{milliseconds(2), kTmuxAnswers},
                         {milliseconds(9), "\x1b[1;61R\x1b[?63;1;2;4;6;9;15;16;22;28c"}},
                        {39, 110, 660, 507, true},
                        Multiplexer::kTmux,
                        false,
                        "inside tmux, whose pane begins at row 1, column 61 of the terminal, not "
                        "at its top-left corner where the images are drawn: give dampplot a "
                        "window of its own with the status line below it, or zoom its pane",
                        "",
                        660,
                        507},
        MultiplexerCase{"tmux_status_line_above_the_pane",
                        {{milliseconds(2), kTmuxAnswers},
                         {milliseconds(9), "\x1b[2;1R\x1b[?63;1;2;4;6;9;15;16;22;28c"}},
                        kTmuxPane,
                        Multiplexer::kTmux,
                        false,
                        "inside tmux, whose pane begins at row 2, column 1 of the terminal, not "
                        "at its top-left corner where the images are drawn: give dampplot a "
                        "window of its own with the status line below it, or zoom its pane",
                        "",
                        660,
                        507},
        MultiplexerCase{"tmux_pane_too_small",
                        {{milliseconds(2), kTmuxAnswers}, {milliseconds(9), kXtermOutside}},
                        {15, 50, 300, 195, true},
                        Multiplexer::kTmux,
                        false,
                        "inside tmux: its pane shows 300x195 pixels, fewer than 640x480: make it "
                        "at least 107x37 cells (its cells are 6x13 pixels)",
                        "",
                        300,
                        195},
        MultiplexerCase{
            "tmux_in_a_terminal_without_graphics",
            {{milliseconds(2), kTmuxAnswers}, {milliseconds(9), "\x1b[1;1R\x1b[?62;22c"}},
            kTmuxPane,
            Multiplexer::kTmux,
            false,
            "inside tmux: the terminal shows neither sixel graphics nor kitty's "
            "graphics protocol",
            "",
            660,
            507},
        // kitty 0.26 outside: its answers pass, the cell size among them; the size of the text
        // area, which is kitty's and not the pane's, is not asked.
        MultiplexerCase{"tmux_in_kitty",
                        {{milliseconds(2), kTmuxAnswers},
                         {milliseconds(9), "\x1b[1;1R\x1b[6;17;8t\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}},
                        {57, 162, 1296, 969, true},
                        Multiplexer::kTmux,
                        true,
                        "",
                        "",
                        1296,
                        969,
                        TerminalGraphicsProtocol::kKitty},
        // screen gives its window the pixels of the whole terminal, xterm's border included.
        MultiplexerCase{"screen_in_xterm",
                        {{milliseconds(2), kScreenAnswers}, {milliseconds(9), kXtermOutside}},
                        {40, 110, 664, 524, true},
                        Multiplexer::kScreen,
                        true,
                        "",
                        "",
                        660,
                        520},
        MultiplexerCase{"screen_nothing_answers_through_it",
                        {{milliseconds(2), kScreenAnswers}},
                        {40, 110, 664, 524, true},
                        Multiplexer::kScreen,
                        false,
                        "inside GNU screen, through which the terminal outside did not answer",
                        "",
                        660,
                        520},
        MultiplexerCase{"keys_typed_during_both_questions",
                        {{milliseconds(1), "a"},
                         {milliseconds(2), kTmuxAnswers},
                         {milliseconds(5), "b\x1b[A"},
                         {milliseconds(9), kXtermOutside}},
                        kTmuxPane,
                        Multiplexer::kTmux,
                        true,
                        "",
                        "ab\x1b[A",
                        660,
                        507}),
    [](const ::testing::TestParamInfo<MultiplexerCase>& param) {
      // GoogleTest needs a std::string as the name, and the same name twice in this suite would be
      // refused when the tests are registered.
      return std::string(param.param.name);
    });

// Where the environment only seems to name a multiplexer (TERM=screen on a terminal), or no one
// answers the first questions.
TEST(MultiplexerQuery, ATerminalThatIsNoMultiplexerIsAskedAsAnyOther) {
  // xterm's secondary device attributes: 41, its own kind.
  TimedTerminal terminal({{milliseconds(2), "\x1b[>41;378;0c\x1b[?63;1;2;4;6;9;15;22c"},
                          {milliseconds(5), kXtermAnswers}});
  TerminalWindowSize size = kWindow80x25;
  // This flag alone makes the query begin with the multiplexer questions; the size is otherwise
  // the ordinary 80x25 one.
  size.multiplexer_named = true;
  const TerminalVerdict verdict = QueryTerminal(terminal, size);
  // The cursor is put back before the ordinary questions begin, and nothing goes through a
  // passthrough. The text area is asked this time, since it belongs to this very terminal.
  EXPECT_EQ(terminal.written, std::string(kMultiplexerQuestions) + std::string(kCursorBack) +
                                  std::string(kTerminalQuestions));
  EXPECT_TRUE(verdict.capable) << verdict.reason;
  EXPECT_EQ(verdict.multiplexer, Multiplexer::kNone);
  // Comes from the second burst's text area report; the first burst holds attributes only and no
  // size.
  EXPECT_EQ(verdict.width, 660);
}

// Silence in the first round is final: trying the ordinary questions as well would double the wait
// on a terminal that answers nothing.
TEST(MultiplexerQuery, NoAnswerToTheFirstQuestionsEndsTheQueryAfterOneWait) {
  TimedTerminal terminal({});
  TerminalWindowSize size = kWindow80x25;
  size.multiplexer_named = true;
  const TerminalVerdict verdict = QueryTerminal(terminal, size);
  // The cursor is put back although no answer came, and the ordinary questions are absent.
  EXPECT_EQ(terminal.written, std::string(kMultiplexerQuestions) + std::string(kCursorBack));
  EXPECT_FALSE(verdict.capable);
  EXPECT_EQ(verdict.reason, "the terminal did not answer");
  // Equality, not just a bound: the query waits out the full time once, neither giving up early
  // nor starting a second round.
  EXPECT_EQ(terminal.Elapsed(), kTerminalAnswerWait);
  // The first round's answers may still come after the query has returned, so the terminal has to
  // be told about them in this case too.
  EXPECT_TRUE(terminal.answer_due);
}

}  // namespace
}  // namespace dampplot
