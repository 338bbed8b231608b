#include "driver/parameter_dialogue.h"

#include <string>

#include "numerics/real_text.h"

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

void ReadInto(Real& field, Console& console) {
  field = ReadReal(console);
  console.SkipLine();
  console.CheckIo();
}

}  // namespace

void ReadParameters(PlotSession& session, Platform& platform) {
  Console& console = platform.console;
  Say(console, Banner());
  Say(console, "");
  console.WriteText("Program rysuje funkcje f(x)=A*exp(-a*x+b)*sin(c*x) ,");
  console.CheckIo();
  Say(console, " pochodna oraz calke f(x)");
  Say(console, "w przedziale od a do x .");
  Say(console, "");
  Say(console, "Podaj poczatkowa wartosc przedzialu a:");
  ReadInto(session.IntervalStart, console);
  Say(console, "Podaj koncowa wartosc przedzialu b:");
  ReadInto(session.IntervalEnd, console);
  Say(console, "");
  Say(console, "Teraz podasz wpolczynniki funckji.");
  Say(console, "");
  Say(console, "Podaj A:");
  ReadInto(session.Amplitude, console);
  Say(console, "Podaj a:");
  ReadInto(session.Decay, console);
  Say(console, "Podaj b:");
  ReadInto(session.ExpShift, console);
  Say(console, "Podaj c:");
  ReadInto(session.Frequency, console);
}

}  // namespace dampplot
