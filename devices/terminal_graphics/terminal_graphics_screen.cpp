#include "devices/terminal_graphics/terminal_graphics_screen.h"

#include <utility>

namespace dampplot {

TerminalGraphicsScreen::TerminalGraphicsScreen(GraphicsTerminal& terminal, HeldText& console_output,
                                               TerminalFinder find_terminal)
    : PacedScreen(terminal.Io(), WaitShows::kWhatIsDue),
      terminal_(terminal),
      io_(terminal.Io()),
      console_output_(console_output),
      find_terminal_(std::move(find_terminal)) {}

bool TerminalGraphicsScreen::OpenDevice(const std::string& /*title*/) {
  why_not_.clear();
  const std::optional<TerminalWindowSize> size = find_terminal_();
  if (!size) return false;
  // A terminal described as having no control sequences (TERM=dumb, or one not described at
  // all) gets no escape byte, not even a question.
  if (io_.ClearScreenSequence().empty()) return false;
  const TerminalVerdict verdict = QueryTerminal(terminal_, *size);
  if (!verdict.capable) {
    why_not_ = verdict.reason;
    return false;
  }
  protocol_ = verdict.protocol;
  if (protocol_ == TerminalGraphicsProtocol::kKitty) {
    kitty_.SetCellSize(verdict.cell_width, verdict.cell_height);
    images_ = &kitty_;
  } else {
    sixel_.SetTextRows(verdict.cell_height,
                       verdict.cell_height > 0 ? verdict.height / verdict.cell_height : 0);
    images_ = &sixel_;
  }
  console_output_.Hold();
  shown_whole_ = false;
  Enter();
  return true;
}

void TerminalGraphicsScreen::Enter() {
  // Marked first: a signal in between leaves a mode not yet entered, which does no harm.
  terminal_.MarkGraphicsShown(protocol_);
  io_.Write(EnterTerminalGraphicsSequence(protocol_));
}

void TerminalGraphicsScreen::CloseDevice() {
  // A stop may have handed the terminal back already: leaving the alternate screen again would
  // move the shell's cursor.
  if (terminal_.GraphicsShown()) io_.Write(LeaveTerminalGraphicsSequence(protocol_));
  terminal_.MarkGraphicsLeft();
  console_output_.Release();
}

// Stopped and continued meanwhile: the terminal showed text for the shell, so graphics mode is
// entered again and the whole screen drawn.
void TerminalGraphicsScreen::BeforeShowing() {
  if (terminal_.GraphicsShown()) return;
  Enter();
  Send(images_->Whole(Frame()));
  shown_whole_ = true;
  ShownWhole();
}

void TerminalGraphicsScreen::Present(const DirtyRect& area) {
  Send(shown_whole_ ? images_->Update(Frame(), area) : images_->Whole(Frame()));
  shown_whole_ = true;
}

void TerminalGraphicsScreen::Send(const std::string& images) {
  // A stop handed the terminal back while they were made: they would land on the shell's
  // screen. Once continued, graphics mode is entered again and the whole screen sent.
  if (!terminal_.GraphicsShown()) return;
  bytes_sent_ += static_cast<long>(images.size());
  io_.Write(images);
}

}  // namespace dampplot
