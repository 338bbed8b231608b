// The expected screen of a dialogue in which each value is typed on the first line offered.
#pragma once

#include <array>
#include <string>

#include "tests/support/dialogue_text.h"

namespace dampplot {

inline std::string Transcript(const std::array<std::string, 6>& answers) {
  std::string screen = DialogueIntro();
  const std::array<std::string, 6> prompts = DialoguePrompts();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    screen += prompts[i];
    screen += answers[i] + "\n";
  }
  return screen;
}

}  // namespace dampplot
