// The parameter dialogue: its exact screen, and how typed lines become the six values.
#include <gtest/gtest.h>

#include "base/run_stop.h"
#include "driver/parameter_dialogue.h"
#include "numerics/real_text.h"
#include "platform/console/memory_console_io.h"
#include "platform/graphics/screen.h"
#include "tests/driver/transcript.h"
#include "texts/product_texts.h"

namespace dampplot {
namespace {

// Feeds scripted input to ReadParameters through a console held in memory, then compares the text
// left on that console and the session's fields with what the input should give. A dialogue test
// builds a Dialogue, calls Run, and only then looks at io and session, since both are filled
// during that call. Run turns a RunError into its code, so a test can expect 0 or a failure status
// in the same way.
Real Number(const char* text) {
  return ReadRealText(text).value;
}

// Members are initialised in the order they are declared: io must stand before console, screen and
// console before graph, and both console and graph before platform.
struct Dialogue {
  explicit Dialogue(std::string input,
                    MemoryConsoleIo::InputKind kind = MemoryConsoleIo::InputKind::kPiped)
      : io(std::move(input), kind), console(io), graph(screen, console) {}

  // The status the dialogue ends the run with, 0 when it returns.
  int Run() {
    // Only RunError becomes a status; anything else thrown leaves Run and fails the test.
    try {
      ReadParameters(session, platform);
    } catch (const RunError& error) {
      return error.Code();
    }
    return 0;
  }

  MemoryConsoleIo io;
  HeadlessScreen screen;
  Console console;
  GraphicsDevice graph;
  Platform platform{console, graph};
  PlotSession session;
};

TEST(Banner, IsOneLineOf77Columns) {
  const std::string banner = Banner();
  EXPECT_EQ(banner.size(), 77u);
  EXPECT_EQ(banner.find('\n'), std::string::npos);
  EXPECT_TRUE(banner.starts_with("**    Autor:")) << banner;
  EXPECT_TRUE(banner.ends_with("   **")) << banner;
}

TEST(Dialogue, PipedAnswersGiveTheScreenOfTheDialogue) {
  Dialogue d("0\n10\n2\n0.5\n0\n3\n");
  ASSERT_EQ(d.Run(), 0);
  // A pipe has no terminal echo, so the answers are in the output because the program's side
  // writes them.
  EXPECT_EQ(d.io.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}));
  EXPECT_EQ(d.session.IntervalStart, Real());
  EXPECT_EQ(d.session.IntervalEnd, Real::FromInt(10));
  EXPECT_EQ(d.session.Amplitude, Real::FromInt(2));
  EXPECT_EQ(d.session.Decay, Number("0.5"));
  EXPECT_EQ(d.session.ExpShift, Real());
  EXPECT_EQ(d.session.Frequency, Real::FromInt(3));
}

TEST(Dialogue, TypedAnswersEchoAsTyped) {
  // Enter is CR on a terminal; a Backspace (DEL) mends a typo on the way.
  Dialogue d("-1\r1\r2x\x7f\r0.5\r0\r3\r", MemoryConsoleIo::InputKind::kTyped);
  ASSERT_EQ(d.Run(), 0);
  // The Backspace is echoed as back, blank, back: the screen shows "2".
  EXPECT_EQ(d.io.Output(), Transcript({"-1", "1", "2x\b \b", "0.5", "0", "3"}));
  EXPECT_EQ(d.session.IntervalStart, Real::FromInt(-1));
  EXPECT_EQ(d.session.Amplitude, Real::FromInt(2));
}

TEST(Dialogue, BlankLinesBeforeAValueOnlyMoveTheCursorDown) {
  Dialogue d("\n   \n0\n10\n2\n0.5\n0\n3\n");
  ASSERT_EQ(d.Run(), 0);
  std::string expected = Transcript({"0", "10", "2", "0.5", "0", "3"});
  const std::string first_prompt = DialoguePrompts()[0];
  // The blank input goes directly behind the first prompt, before the echoed "0", and the prompt
  // is not repeated.
  expected.insert(expected.find(first_prompt) + first_prompt.size(), "\n   \n");
  EXPECT_EQ(d.io.Output(), expected);
  EXPECT_EQ(d.session.IntervalStart, Real());
}

TEST(Dialogue, OnlyTheFirstValueOfALineIsUsed) {
  // Leftovers must be dropped: if "2 3" stayed unread, IntervalEnd would become 2 instead of 5.
  Dialogue d("1 2 3\n5 x\n2\n0.5\n0\n3\n");
  ASSERT_EQ(d.Run(), 0);
  EXPECT_EQ(d.io.Output(), Transcript({"1 2 3", "5 x", "2", "0.5", "0", "3"}));
  EXPECT_EQ(d.session.IntervalStart, Real::FromInt(1));
  EXPECT_EQ(d.session.IntervalEnd, Real::FromInt(5));
  EXPECT_EQ(d.session.Amplitude, Real::FromInt(2));
}

TEST(Dialogue, NotANumberEndsTheDialogueWith106) {
  Dialogue d("0\n1.5x\n2\n0.5\n0\n3\n");
  EXPECT_EQ(d.Run(), 106);
  const std::string out = d.io.Output();
  // The rejected line is still echoed in full, line end included, and nothing follows it.
  EXPECT_EQ(out.substr(out.size() - std::string("b:\n1.5x\n").size()), "b:\n1.5x\n");
  EXPECT_EQ(out.find(kValuePrompts[2]), std::string::npos) << "nothing is asked after the failure";
}

TEST(Dialogue, EndOfPipedInputBeforeTheSixthValueIs106) {
  Dialogue d("0\n10\n2\n0.5\n0\n");
  EXPECT_EQ(d.Run(), 106);
  const std::string out = d.io.Output();
  // The sixth prompt is the last thing written: with no line to echo, not even a line end comes
  // after it.
  EXPECT_TRUE(out.ends_with(DialoguePrompts()[5])) << out;
}

TEST(Dialogue, LastLineWithoutLineEndStillCounts) {
  Dialogue d("0\r\n10\r\n2\r\n0.5\r\n0\r\n3");
  ASSERT_EQ(d.Run(), 0);
  EXPECT_EQ(d.session.Frequency, Real::FromInt(3));
  // Each CR LF counts as one line end, and the unfinished "3" is echoed with a line end of its
  // own.
  EXPECT_EQ(d.io.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}));
}

}  // namespace
}  // namespace dampplot
