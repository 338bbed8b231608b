// The whole run: its screens, its transcript and its exit status for every way it ends.
#include <gtest/gtest.h>

#include "tests/driver/run_fixture.h"
#include "tests/driver/transcript.h"

namespace dampplot {
namespace {

const std::string kTypicalAnswers = "0\n10\n2\n0.5\n0\n3\n";

TEST(Flow, NormalEndAfterTwoKeys) {
  ScriptedRun run(kTypicalAnswers + "  ");
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(run.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}));
  EXPECT_FALSE(run.graph.InGraphicsMode());
  // The curves were drawn: 3 x 199 pauses of 14 ms on the fake clock.
  ASSERT_EQ(run.io.Waits().size(), 597u);
  for (double ms : run.io.Waits()) ASSERT_DOUBLE_EQ(ms, 14.0);
}

// The console shows the bare words; the screen's reason goes to standard error in one line.
TEST(Flow, NoDisplayEndsWithGraphErrorAndStatus0) {
  ScriptedRun run(kTypicalAnswers, /*window_opens=*/0);
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(run.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}) + "Graph Error");
  EXPECT_EQ(run.io.Messages(), std::vector<std::string>{"dampplot: no display: none left"});
  EXPECT_TRUE(run.io.Waits().empty());
}

TEST(Flow, EachDeviceTriedSaysWhyOnALineOfItsOwn) {
  ScriptedRun run(kTypicalAnswers, /*window_opens=*/0);
  run.screen.failure = "no display: none left\nno terminal graphics: the terminal did not answer";
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(run.io.Messages(), (std::vector<std::string>{
                                   "dampplot: no display: none left",
                                   "dampplot: no terminal graphics: the terminal did not answer"}));
}

TEST(Flow, SecondWindowFailingShowsGraphErrorAfterTheSplash) {
  ScriptedRun run(kTypicalAnswers + " ", /*window_opens=*/1);
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(run.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}) + "Graph Error");
  EXPECT_EQ(run.io.Messages(), std::vector<std::string>{"dampplot: no display: none left"});
  EXPECT_TRUE(run.io.Waits().empty()) << "no curve was drawn";
  // The splash window had the fixed title, the plot window the run's values.
  EXPECT_EQ(run.screen.titles,
            (std::vector<std::string>{std::string(kSplashWindowTitle),
                                      "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10"}));
}

TEST(Flow, RunTimeErrorsNameThePhaseTheyStoppedIn) {
  const struct {
    std::string answers;
    std::string message;
  } cases[] = {
      {"0\n1.5x\n", "Runtime error 106 at ReadParameters.\n"},
      {"0\n100\n1\n1\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n"},
      {"0\n10\n0\n0.5\n0\n3\n ", "Runtime error 200 at DrawPlotScreen.\n"},
      {"5\n5\n2\n0.5\n0\n3\n ", "Runtime error 200 at DrawCurves.\n"},
  };
  for (const auto& c : cases) {
    ScriptedRun run(c.answers);
    const int status = run.Start();
    EXPECT_EQ(status, std::stoi(c.message.substr(14, 3))) << c.answers;
    const std::string out = run.Output();
    ASSERT_GE(out.size(), c.message.size());
    EXPECT_EQ(out.substr(out.size() - c.message.size()), c.message) << c.answers;
  }
}

TEST(Flow, RunTimeErrorInThePlotLeavesGraphicsModeOn) {
  ScriptedRun run("0\n10\n0\n0.5\n0\n3\n ");
  EXPECT_EQ(run.Start(), 200);
  EXPECT_TRUE(run.graph.InGraphicsMode());
}

TEST(Flow, BreakDuringTheDialogueEndsWith255) {
  ScriptedRun run(kTypicalAnswers + "  ");
  run.io.Interrupt();
  EXPECT_EQ(run.Start(), 255);
  EXPECT_EQ(run.Output(), "^C\n");
}

TEST(Flow, BreakDuringTheCurvesIsActedUponAtTheFinalKeyRead) {
  ScriptedRun run(kTypicalAnswers + "  ");
  run.io.on_wait = [&run] {
    if (run.io.Waits().size() == 100) run.io.Interrupt();
  };
  EXPECT_EQ(run.Start(), 255);
  EXPECT_EQ(run.io.Waits().size(), 597u) << "the curves are finished first";
  const std::string out = run.Output();
  EXPECT_EQ(out.substr(out.size() - 3), "^C\n");
  EXPECT_TRUE(run.graph.InGraphicsMode()) << "the break stop does not leave graphics mode";
}

// The listener hears each phase as it begins, with what the phases before it wrote: the
// dialogue's values before the plot, the value range before the last key.
TEST(Flow, PhaseListenerHearsEachPhaseWithTheSessionSoFar) {
  const struct {
    std::string answers;
    std::vector<std::string> phases;
  } cases[] = {
      {kTypicalAnswers + "  ",
       {"ReadParameters", "BuildSampleTables", "BuildIntegralTable", "FindValueRange",
        "EnterGraphics", "ShowSplash", "EnterGraphics", "DrawPlotScreen", "DrawCurves", "ReadKey"}},
      {"0\n1.5x\n", {"ReadParameters"}},
      {"0\n10\n0\n0.5\n0\n3\n ",
       {"ReadParameters", "BuildSampleTables", "BuildIntegralTable", "FindValueRange",
        "EnterGraphics", "ShowSplash", "EnterGraphics", "DrawPlotScreen"}},
  };
  for (const auto& c : cases) {
    ScriptedRun run(c.answers);
    std::vector<std::string> heard;
    Real amplitude_at_plot;
    Real range_at_key;
    run.Start([&](std::string_view phase, const PlotSession& session) {
      heard.emplace_back(phase);
      if (phase == "DrawPlotScreen") amplitude_at_plot = session.Amplitude;
      if (phase == "ReadKey") range_at_key = session.YMax - session.YMin;
    });
    EXPECT_EQ(heard, c.phases) << c.answers;
    if (heard.size() == 10) {
      EXPECT_EQ(amplitude_at_plot, Real::FromInt(2));
      EXPECT_GT(range_at_key, Real::FromInt(9)) << "about -3.75 to 6";
    }
  }
}

}  // namespace
}  // namespace dampplot
