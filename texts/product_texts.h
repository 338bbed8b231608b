// The program's own texts, each written once: the dialogue's, in Polish without accents, those of
// the two graphics screens and the splash window's title. The build writes them out as JSON too
// (product_texts_json.cpp), for the tests and the tools that are not C++.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dampplot {

// The dialogue, in the order it is written (driver/parameter_dialogue.cpp).
inline constexpr std::string_view kAuthorEmail = "t@plots.test";
inline constexpr std::string_view kAuthorWeb = "http://www.plots.test";

// The banner line: 77 columns with the addresses above.
inline std::string Banner() {
  return "**    Autor:Tovek        email:" + std::string(kAuthorEmail) + "        " +
         std::string(kAuthorWeb) + "   **";
}

// One line of the screen, written in two parts: the first without a line end.
inline constexpr std::string_view kDescriptionStart =
    "Program rysuje funkcje f(x)=A*exp(-a*x+b)*sin(c*x) ,";
inline constexpr std::string_view kDescriptionEnd = " pochodna oraz calke f(x)";
inline constexpr std::string_view kIntervalLine = "w przedziale od a do x .";
// Between the interval's two values and the coefficients' four.
inline constexpr std::string_view kCoefficientsLine = "Teraz podasz wpolczynniki funckji.";
// The prompts of the six values, in the order they are asked: start, end, A, a, b, c.
inline constexpr std::array<std::string_view, 6> kValuePrompts = {
    "Podaj poczatkowa wartosc przedzialu a:",
    "Podaj koncowa wartosc przedzialu b:",
    "Podaj A:",
    "Podaj a:",
    "Podaj b:",
    "Podaj c:",
};

// What the console shows when no graphics screen opens (driver/program_flow.cpp): the run ends
// there, with status 0.
inline constexpr std::string_view kGraphError = "Graph Error";

// The splash screen (display/splash.cpp). The caption's name is the design's own
// (CONTRIBUTING.md).
// NOLINTBEGIN(readability-identifier-naming)
// 14 characters, drawn at size 4: 14 cells of 32 pixels fill x 104 to 551.
inline constexpr std::string_view SplashCaption = "www.plots.test";
// NOLINTEND(readability-identifier-naming)
static_assert(SplashCaption.size() == 14);
inline constexpr std::string_view kSplashPrompt = "press any key";

// The plot screen's legend (display/plot_screen.cpp): f1, f2 and f3, each in its curve's colour.
inline constexpr std::array<std::string_view, 3> kLegendTexts = {
    "f1(x)=A*exp(-a*x+b)*sin(c*x)",
    "f2(x)=df1(x)/dx",
    "f3(x)=calka od a do x z f1(x)",
};

// The splash window's title; the plot window's tells the run's values (driver/window_title.h).
inline constexpr std::string_view kSplashWindowTitle =
    "dampplot: f(x)=A*exp(-a*x+b)*sin(c*x) - splash";

}  // namespace dampplot
