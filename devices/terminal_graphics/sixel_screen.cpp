#include "devices/terminal_graphics/sixel_screen.h"

#include <utility>

#include "devices/terminal/terminal_graphics_mode.h"
#include "devices/terminal_graphics/sixel_encoder.h"

namespace dampplot {

SixelScreen::SixelScreen(ConsoleIo& terminal, HeldTextIo& console_output,
                         TerminalFinder find_terminal)
    : terminal_(terminal),
      console_output_(console_output),
      find_terminal_(std::move(find_terminal)),
      pacer_(terminal, *this) {}

SixelScreen::~SixelScreen() {
  Close();
}

bool SixelScreen::Open(const std::string& /*title*/, KeySink& keys) {
  if (open_) return true;
  why_not_.clear();
  const std::optional<TerminalWindowSize> size = find_terminal_();
  if (!size) return false;
  // A terminal described as having no control sequences (TERM=dumb, or one not described at
  // all) gets no escape byte, not even a question.
  if (terminal_.ClearScreenSequence().empty()) return false;
  const TerminalVerdict verdict = QueryTerminal(terminal_, keys, *size);
  if (!verdict.capable) {
    why_not_ = verdict.reason;
    return false;
  }
  console_output_.Hold();
  SetTerminalGraphicsShown(true);  // first: a signal in between leaves a mode not yet entered
  terminal_.Write(kEnterTerminalGraphics);
  pacer_.Start(keys);
  open_ = true;
  return true;
}

void SixelScreen::Close() {
  if (!open_) return;
  open_ = false;
  frame_ = nullptr;
  // A stop may have handed the terminal back already: leaving the alternate screen again would
  // move the shell's cursor.
  if (TerminalGraphicsShown()) terminal_.Write(kLeaveTerminalGraphics);
  SetTerminalGraphicsShown(false);
  console_output_.Release();
}

WindowEvents* SixelScreen::Events() {
  return open_ ? this : nullptr;
}

void SixelScreen::Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) {
  if (!open_) return;
  frame_ = &frame;
  EnterAgainAfterStop();
  pacer_.Drawn(changed, pixel_ops);
}

// Stopped and continued meanwhile: the terminal showed text for the shell, so graphics mode is
// entered again and the whole screen drawn.
void SixelScreen::EnterAgainAfterStop() {
  if (TerminalGraphicsShown()) return;
  SetTerminalGraphicsShown(true);
  terminal_.Write(kEnterTerminalGraphics);
  Present(DirtyRect::Whole());
}

// The console flushes before every pause, and a curve pauses 71 times a second: what is not
// due yet goes out at a later look, within the rate limit.
void SixelScreen::ShowDue() {
  if (!open_ || frame_ == nullptr) return;
  EnterAgainAfterStop();
  pacer_.Drawn(DirtyRect::NoChange(), 0);
}

int SixelScreen::PumpEvents(KeySink& /*sink*/) {
  ShowDue();
  return 0;
}

void SixelScreen::Flush() {
  ShowDue();
}

void SixelScreen::Present(const DirtyRect& area) {
  const std::string image = EncodeSixel(*frame_, area);
  bytes_sent_ += static_cast<long>(image.size());
  terminal_.Write(image);
}

}  // namespace dampplot
