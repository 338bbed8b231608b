// The expected screen of a dialogue in which each value is typed on the first line offered.
#pragma once

#include <array>
#include <string>

#include "driver/parameter_dialogue.h"

namespace dampplot {

inline std::string Transcript(const std::array<std::string, 6>& answers) {
  const std::string prompts[6] = {
      "Podaj poczatkowa wartosc przedzialu a:\n",
      "Podaj koncowa wartosc przedzialu b:\n",
      "\nTeraz podasz wpolczynniki funckji.\n\nPodaj A:\n",
      "Podaj a:\n",
      "Podaj b:\n",
      "Podaj c:\n",
  };
  std::string screen = Banner() + "\n\n" +
                       "Program rysuje funkcje f(x)=A*exp(-a*x+b)*sin(c*x) , pochodna oraz calke "
                       "f(x)\n"
                       "w przedziale od a do x .\n\n";
  for (int i = 0; i < 6; ++i) screen += prompts[i] + answers[i] + "\n";
  return screen;
}

}  // namespace dampplot
