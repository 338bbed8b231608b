/*
 * Prints the banner and description, then fills the session's six fields in a fixed order, one
 * prompt and one input line each. The console's pending I/O error links the steps: ReadReal only
 * records a failure, and the CheckIo after it ends the run.
 */
#include "driver/parameter_dialogue.h"

#include <string>

#include "base/run_stop.h"
#include "driver/real_console_read.h"

namespace dampplot {

std::string Banner() {
  std::string banner = "**    Autor:Tovek        email:";
  banner += kAuthorEmail;
  banner += "        ";
  banner += kAuthorWeb;
  banner += "   **";
  return banner;
}

namespace {

// Every statement of the dialogue is followed by CheckIo.
void Say(Console& console, std::string_view line) {
  console.WriteLine(line);
  console.CheckIo();
}

// A prompt on a line of its own, then the value from the next line typed.
void Ask(Console& console, std::string_view prompt, Real& field) {
  Say(console, prompt);
  // On bad text the field gets 0 and the error stays pending until CheckIo below, which keeps
  // later prompts from running on it.
  field = ReadReal(console);
  console.SkipLine();
  Explained([&] { console.CheckIo(); },
            [](const RunError& error) -> std::string {
              if (error.Reason() != kInputEndedReason) return {};
              return "the input ended before the six values were given";
            });
}

}  // namespace

void ReadParameters(PlotSession& session, Platform& platform) {
  Console& console = platform.console;
  Say(console, Banner());
  Say(console, "");
  // Leaves the line open; the next Say completes it.
  console.WriteText("Program rysuje funkcje f(x)=A*exp(-a*x+b)*sin(c*x) ,");
  console.CheckIo();
  Say(console, " pochodna oraz calke f(x)");
  Say(console, "w przedziale od a do x .");
  Say(console, "");
  Ask(console, "Podaj poczatkowa wartosc przedzialu a:", session.IntervalStart);
  Ask(console, "Podaj koncowa wartosc przedzialu b:", session.IntervalEnd);
  Say(console, "");
  Say(console, "Teraz podasz wpolczynniki funckji.");
  Say(console, "");
  // From here a and b mean Decay and ExpShift, no longer the interval's ends.
  Ask(console, "Podaj A:", session.Amplitude);
  Ask(console, "Podaj a:", session.Decay);
  Ask(console, "Podaj b:", session.ExpShift);
  Ask(console, "Podaj c:", session.Frequency);
}

}  // namespace dampplot
