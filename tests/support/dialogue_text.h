// The dialogue's screen as the user sees it, for every test that checks it: the program's texts
// (texts/product_texts.h) in the order the screen shows them.
#pragma once

#include <array>
#include <string>

#include "texts/product_texts.h"

namespace dampplot {

// Everything before the first prompt.
inline std::string DialogueIntro() {
  return Banner() + "\n\n" + std::string(kDescriptionStart) + std::string(kDescriptionEnd) + "\n" +
         std::string(kIntervalLine) + "\n\n";
}

// What stands before each of the six answers.
inline std::array<std::string, 6> DialoguePrompts() {
  std::array<std::string, 6> prompts;
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    prompts[i] = std::string(kValuePrompts[i]) + "\n";
  }
  prompts[2] = "\n" + std::string(kCoefficientsLine) + "\n\n" + prompts[2];
  return prompts;
}

}  // namespace dampplot
