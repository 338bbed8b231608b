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

bool TerminalGraphicsScreen::OpenDevice(const std::string& title) {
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
  multiplexer_ = verdict.multiplexer;
  enter_ = EnterGraphicsThrough(multiplexer_, protocol_);
  leave_ = LeaveGraphicsThrough(multiplexer_, protocol_);
  title_ = title;
  shown_title_ = title;
  cell_width_ = verdict.cell_width;
  cell_height_ = verdict.cell_height;
  pointer_x_ = pointer_y_ = -1;
  pixels_reported_ = false;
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
  terminal_.SetGraphicsLeave(multiplexer_ != Multiplexer::kNone ? leave_ : std::string());
  terminal_.MarkGraphicsShown(protocol_);
  std::string out(enter_);
  if (!shown_title_.empty()) out += TerminalTitleSequence(shown_title_);
  pointer_reported_ = readout_ != nullptr;
  if (pointer_reported_) out += kPointerReportsOn;
  io_.Write(out);
}

void TerminalGraphicsScreen::CloseDevice() {
  // A stop may have handed the terminal back already: leaving the alternate screen again would
  // move the shell's cursor.
  // Leaving turns the pointer's reports off and gives the terminal its own title back.
  if (terminal_.GraphicsShown()) io_.Write(leave_);
  terminal_.MarkGraphicsLeft();
  terminal_.SetGraphicsLeave({});
  console_output_.Release();
  readout_ = nullptr;
  pointer_reported_ = false;
}

void TerminalGraphicsScreen::SetPointerReadout(const PointerReadout* readout) {
  readout_ = readout;
  // Not shown (closed, or handed back by a stop): entering graphics mode asks for the reports.
  if (!terminal_.GraphicsShown()) return;
  if ((readout_ != nullptr) != pointer_reported_) {
    pointer_reported_ = readout_ != nullptr;
    io_.Write(pointer_reported_ ? kPointerReportsOn : kPointerReportsOff);
  }
  ReadOut();
}

void TerminalGraphicsScreen::PointerReported(const PointerReport& report) {
  if (report.kind == PointerReport::Kind::kPixelMode) {
    pixels_reported_ = report.pixels_on;
    return;
  }
  if (report.kind == PointerReport::Kind::kPosition && pixels_reported_) {
    pointer_x_ = report.x;  // pixels of the text area from 0, where the screen is drawn
    pointer_y_ = report.y;
  } else if (cell_width_ > 0 && cell_height_ > 0) {
    pointer_x_ = (report.x - 1) * cell_width_ + cell_width_ / 2;
    pointer_y_ = (report.y - 1) * cell_height_ + cell_height_ / 2;
  } else {
    return;
  }
  ReadOut();
}

void TerminalGraphicsScreen::ReadOut() {
  std::string text;
  if (readout_ != nullptr && pointer_x_ >= 0 && pointer_y_ >= 0) {
    text = readout_->TextAt(pointer_x_, pointer_y_);
  }
  ShowTitle(ReadoutTitle(title_, text));
}

void TerminalGraphicsScreen::ShowTitle(const std::string& title) {
  if (title == shown_title_) return;
  shown_title_ = title;
  if (terminal_.GraphicsShown()) io_.Write(TerminalTitleSequence(title));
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
  const std::string sent = Passthrough(multiplexer_, images);
  bytes_sent_ += static_cast<long>(sent.size());
  io_.Write(sent);
}

}  // namespace dampplot
