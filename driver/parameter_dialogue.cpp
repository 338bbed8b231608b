#include "driver/parameter_dialogue.h"

#include <cstddef>
#include <string>

#include "driver/real_console_read.h"
#include "texts/product_texts.h"

namespace dampplot {
namespace {

// Every statement of the dialogue is followed by CheckIo.
void Say(Console& console, std::string_view line) {
  console.WriteLine(line);
  console.CheckIo();
}

// Prompt `index` on a line of its own, then the value from the next line typed.
void Ask(Console& console, const std::function<void(int)>& prompt_shown, int index, Real& field) {
  Say(console, kValuePrompts[static_cast<std::size_t>(index)]);
  if (prompt_shown) prompt_shown(index);
  field = ReadReal(console);
  console.SkipLine();
  console.CheckIo();
}

}  // namespace

void ReadParameters(PlotSession& session, Platform& platform,
                    const std::function<void(int index)>& prompt_shown) {
  Console& console = platform.console;
  Say(console, Banner());
  Say(console, "");
  console.WriteText(kDescriptionStart);
  console.CheckIo();
  Say(console, kDescriptionEnd);
  Say(console, kIntervalLine);
  Say(console, "");
  Ask(console, prompt_shown, 0, session.IntervalStart);
  Ask(console, prompt_shown, 1, session.IntervalEnd);
  Say(console, "");
  Say(console, kCoefficientsLine);
  Say(console, "");
  Ask(console, prompt_shown, 2, session.Amplitude);
  Ask(console, prompt_shown, 3, session.Decay);
  Ask(console, prompt_shown, 4, session.ExpShift);
  Ask(console, prompt_shown, 5, session.Frequency);
}

}  // namespace dampplot
