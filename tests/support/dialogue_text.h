// The dialogue's texts as the user sees them, written out once for every test that checks them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dampplot {

inline constexpr std::string_view kBannerLine =
    "**    Autor:Tovek        email:t@plots.test        http://www.plots.test   **";

// Everything before the first prompt.
inline std::string DialogueIntro() {
  return std::string(kBannerLine) +
         "\n\nProgram rysuje funkcje f(x)=A*exp(-a*x+b)*sin(c*x) , pochodna oraz calke f(x)\n"
         "w przedziale od a do x .\n\n";
}

// What stands before each of the six answers.
inline constexpr std::array<std::string_view, 6> kDialoguePrompts = {
    "Podaj poczatkowa wartosc przedzialu a:\n",
    "Podaj koncowa wartosc przedzialu b:\n",
    "\nTeraz podasz wpolczynniki funckji.\n\nPodaj A:\n",
    "Podaj a:\n",
    "Podaj b:\n",
    "Podaj c:\n",
};

}  // namespace dampplot
