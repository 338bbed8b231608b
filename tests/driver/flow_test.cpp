// The whole run: its screens, its transcript and its exit status for every way it ends.
#include <gtest/gtest.h>

#include "tests/driver/run_fixture.h"
#include "tests/driver/transcript.h"
#include "texts/product_texts.h"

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
  EXPECT_EQ(run.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}) + std::string(kGraphError));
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
  EXPECT_EQ(run.Output(), Transcript({"0", "10", "2", "0.5", "0", "3"}) + std::string(kGraphError));
  EXPECT_EQ(run.io.Messages(), std::vector<std::string>{"dampplot: no display: none left"});
  EXPECT_TRUE(run.io.Waits().empty()) << "no curve was drawn";
  // The splash window had the fixed title, the plot window the run's values.
  EXPECT_EQ(run.screen.titles,
            (std::vector<std::string>{std::string(kSplashWindowTitle),
                                      "dampplot: 2*exp(-0.5*x+0)*sin(3*x), x from 0 to 10"}));
}

// Each way the run fails: the line on standard output names the code and the phase, the line on
// standard error says why, in the words of the place the failure was met.
TEST(Flow, RunTimeErrorsNameThePhaseTheyStoppedInAndTellWhy) {
  const std::string forty_one_digits = "1" + std::string(40, '0');
  const struct {
    std::string answers;
    std::string message;  // the end of standard output
    std::string reason;   // standard error
  } cases[] = {
      // The dialogue: typed texts that are not numbers, or numbers out of range; input ended.
      {"0\n1.5x\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '1.5x' is not a number (numbers are written as 2, -0.5 or 1.5E-3)"},
      {"0\n1,5\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '1,5' is not a number: the decimal mark is a point"},
      {"+\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '+' is not a number (numbers are written as 2, -0.5 or 1.5E-3)"},
      {"0\n1e39\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '1e39' is out of range: numbers go up to about 1.7E+38"},
      {"9e38\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '9e38' is out of range: numbers go up to about 1.7E+38"},
      {"5e-64\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '5e-64' is out of range: the exponent after E lies from -63 to 63"},
      {forty_one_digits + "e-30\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '" + forty_one_digits +
           "e-30' is out of range: its digits, without the point, pass about 1.7E+38"},
      {"1.000000000000e-63\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '1.000000000000e-63' is out of range: too many digits after the point for its "
       "exponent"},
      {"0\n10\n2\n", "Runtime error 106 at ReadParameters.\n",
       "dampplot: the input ended before the six values were given"},
      {"", "Runtime error 106 at ReadParameters.\n",
       "dampplot: the input ended before the six values were given"},
      // The last line of the input, without its line end, is still a line.
      {"0\n1,5", "Runtime error 106 at ReadParameters.\n",
       "dampplot: '1,5' is not a number: the decimal mark is a point"},
      // The samples.
      {"0\n100\n1\n1\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: -a*x+b is -88.442211052 at x = 88.442211052, too far from 0 for exp (about "
       "88.03 either way)"},
      {"-50\n50\n1\n1\n40\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: -a*x+b is 90 at x = -50, too far from 0 for exp (about 88.03 either way)"},
      // An argument whose division by ln 2 would pass the largest is exp's own fault too.
      {"0\n199\n1\n1.7e38\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: -a*x+b is -1.7E+38 at x = 1, too far from 0 for exp (about 88.03 either way)"},
      {"0\n398\n1\n1e38\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: -a*x+b grew past the number type's largest (about 1.7E+38) at x = 2"},
      {"0\n1\n1e38\n0\n80\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: f1 grew past the number type's largest (about 1.7E+38) at x = 0"},
      {"0\n1\n1e38\n-80\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: f2 grew past the number type's largest (about 1.7E+38) at x = 0"},
      {"0\n1e30\n1\n0\n0\n1e10\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: c*x grew past the number type's largest (about 1.7E+38) at x = "
       "2.0100502513E+28"},
      {"1e38\n1.7e38\n1\n0\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: x grew past the number type's largest (about 1.7E+38) at x = 1.7E+38"},
      {"-1e38\n1e38\n1\n0\n0\n1\n", "Runtime error 205 at BuildSampleTables.\n",
       "dampplot: the interval's length grew past the number type's largest (about 1.7E+38)"},
      // The integral.
      {"0\n1e12\n1e38\n0\n0\n1\n", "Runtime error 205 at BuildIntegralTable.\n",
       "dampplot: f3, the running integral, grew past the number type's largest (about 1.7E+38) "
       "at x = 5025125628.1"},
      // The plot screen and the curves.
      {"0\n10\n0\n0.5\n0\n3\n ", "Runtime error 200 at DrawPlotScreen.\n",
       "dampplot: f1 and f2 are 0 at every sample (is A or c 0?)"},
      {"0\n10\n2\n0.5\n0\n0\n ", "Runtime error 200 at DrawPlotScreen.\n",
       "dampplot: f1 and f2 are 0 at every sample (is A or c 0?)"},
      {"0\n0\n2\n0.5\n0\n3\n ", "Runtime error 200 at DrawPlotScreen.\n",
       "dampplot: the interval's start and end are equal"},
      {"5\n5\n2\n0.5\n0\n3\n ", "Runtime error 200 at DrawCurves.\n",
       "dampplot: the interval's start and end are equal"},
      // Equal ends and all-zero tables: the reason is that of the axis the plot places first,
      // the vertical one where it stands.
      {"0\n0\n0\n0.5\n0\n3\n ", "Runtime error 200 at DrawPlotScreen.\n",
       "dampplot: the interval's start and end are equal"},
      {"5\n5\n0\n0.5\n0\n3\n ", "Runtime error 200 at DrawPlotScreen.\n",
       "dampplot: f1 and f2 are 0 at every sample (is A or c 0?)"},
      // An overflow placing the axes keeps the number type's words.
      {"-1e38\n-0.9e38\n1\n0\n0\n1\n ", "Runtime error 205 at DrawPlotScreen.\n",
       "dampplot: a value grew past the number type's largest (about 1.7E+38)"},
      {"-1e7\n-9999999\n1\n0\n0\n1\n ", "Runtime error 207 at DrawPlotScreen.\n",
       "dampplot: the vertical axis (x = 0) falls at pixel 4600000140, too large to make a whole "
       "number of pixels (the interval is narrow for its distance from 0)"},
  };
  for (const auto& c : cases) {
    ScriptedRun run(c.answers);
    const int status = run.Start();
    EXPECT_EQ(status, std::stoi(c.message.substr(14, 3))) << c.answers;
    const std::string out = run.Output();
    ASSERT_GE(out.size(), c.message.size());
    EXPECT_EQ(out.substr(out.size() - c.message.size()), c.message) << c.answers;
    EXPECT_EQ(run.io.Messages(), std::vector<std::string>{c.reason}) << c.answers;
  }
}

// The values under the pointer are read out from the drawing of the curves on, and no longer
// once the run has ended, whether or not graphics mode is still on.
TEST(Flow, ThePointerIsReadOutFromTheCurvesToTheEndOfTheRun) {
  ScriptedRun typical(kTypicalAnswers + "  ");
  EXPECT_EQ(typical.Start(), 0);
  ASSERT_EQ(typical.screen.readouts.size(), 1u);  // CloseGraph ends it with the window
  EXPECT_EQ(typical.screen.readouts[0].rfind("x =  5.0251256281E-02, f1 = ", 0), 0u)
      << typical.screen.readouts[0];

  ScriptedRun stopped("5\n5\n2\n0.5\n0\n3\n ");
  EXPECT_EQ(stopped.Start(), 200);
  EXPECT_EQ(stopped.screen.readouts, (std::vector<std::string>{"", "none"}));
}

TEST(Flow, RunTimeErrorInThePlotLeavesGraphicsModeOn) {
  ScriptedRun run("0\n10\n0\n0.5\n0\n3\n ");
  EXPECT_EQ(run.Start(), 200);
  EXPECT_TRUE(run.graph.InGraphicsMode());
}

// How a run ended, as the program and the page hear it: only the last key is a normal end, and
// only a graphics screen that does not open is "Graph Error", whichever of the two it was.
TEST(Flow, TheRunsEndSaysWhetherItWasNormalOrGraphError) {
  const struct {
    const char* what;
    std::string input;
    int window_opens;
    RunEnd expected;
  } cases[] = {
      {"the last key", kTypicalAnswers + "  ", 2, {.status = 0, .normal = true}},
      {"no display", kTypicalAnswers, 0, {.status = 0, .graph_error = true}},
      {"no second window", kTypicalAnswers + " ", 1, {.status = 0, .graph_error = true}},
      {"not a number", "0\n1.5x\n", 2, {.status = 106}},
      {"a run-time error in the plot", "0\n10\n0\n0.5\n0\n3\n ", 2, {.status = 200}},
      {"the input's end as the last key", kTypicalAnswers + " ", 2, {.status = 0, .normal = true}},
  };
  for (const auto& c : cases) {
    ScriptedRun run(c.input, c.window_opens);
    const RunEnd end = RunProgram(run.platform);
    EXPECT_EQ(end.status, c.expected.status) << c.what;
    EXPECT_EQ(end.normal, c.expected.normal) << c.what;
    EXPECT_EQ(end.graph_error, c.expected.graph_error) << c.what;
  }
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
    run.Start({.phase_begins = [&](Phase phase, const PlotSession& session) {
      heard.emplace_back(PhaseName(phase));
      if (phase == Phase::kDrawPlotScreen) amplitude_at_plot = session.Amplitude;
      if (phase == Phase::kReadKey) range_at_key = session.YMax - session.YMin;
    }});
    EXPECT_EQ(heard, c.phases) << c.answers;
    if (heard.size() == 10) {
      EXPECT_EQ(amplitude_at_plot, Real::FromInt(2));
      EXPECT_GT(range_at_key, Real::FromInt(9)) << "about -3.75 to 6";
    }
  }
}

// Each prompt is told once, by its index, when it stands on the console and before its value is
// read: blank lines typed before a value ask nothing again, and a value that is not a number
// asks nothing more.
TEST(Flow, PromptListenerHearsEachPromptOnceItIsShown) {
  const struct {
    std::string answers;
    std::vector<int> prompts;
  } cases[] = {
      {kTypicalAnswers + "  ", {0, 1, 2, 3, 4, 5}},
      {"\n  \n0\n\n10\n2\n\n\n0.5\n0\n3\n  ", {0, 1, 2, 3, 4, 5}},
      {"0 10 2\n5\n", {0, 1, 2}},
      {"0\n1.5x\n", {0, 1}},
  };
  for (const auto& c : cases) {
    ScriptedRun run(c.answers);
    std::vector<int> heard;
    run.Start({.prompt_shown = [&](int index) {
      heard.push_back(index);
      EXPECT_TRUE(run.Output().ends_with(DialoguePrompts()[static_cast<std::size_t>(index)]))
          << "prompt " << index << " is on the console: " << run.Output();
    }});
    EXPECT_EQ(heard, c.prompts) << c.answers;
  }
}

}  // namespace
}  // namespace dampplot
