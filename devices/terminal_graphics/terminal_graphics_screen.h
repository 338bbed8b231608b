// The terminal as the graphics screen: when it shows images by kitty's graphics protocol or
// sixel graphics and is large enough, the framebuffer is drawn on it one terminal pixel per
// framebuffer pixel from the top-left corner, on its alternate screen with the text cursor
// hidden. After the first image only what changed goes out, paced as on every screen a person
// watches (PacedScreen). Keys come from the terminal as in the dialogue; the console's text is
// held while graphics are shown. The terminal's title shows the screen's, as a window's does;
// while a readout is set the terminal reports its pointer, and the title shows what lies under
// it after the screen's own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "devices/terminal/graphics_terminal.h"
#include "devices/terminal_graphics/kitty_images.h"
#include "devices/terminal_graphics/multiplexer_passthrough.h"
#include "devices/terminal_graphics/sixel_encoder.h"
#include "devices/terminal_graphics/terminal_query.h"
#include "platform/console/held_text.h"
#include "platform/graphics/paced_screen.h"

namespace dampplot {

class TerminalGraphicsScreen final : public PacedScreen {
 public:
  // What the terminal is, as far as the system knows without asking it: nothing when the
  // console is not on one terminal.
  using TerminalFinder = std::function<std::optional<TerminalWindowSize>()>;

  // Images and questions go to `terminal`; `console_output` is the console's own output, held
  // while graphics are shown. Drawing is paced on the terminal's clock, and a wait shows only
  // what the rate limit allows.
  TerminalGraphicsScreen(GraphicsTerminal& terminal, HeldText& console_output,
                         TerminalFinder find_terminal = SharedStandardTerminal);
  // A run that ended in graphics mode leaves it here, and the held text is written.
  ~TerminalGraphicsScreen() override { CloseDevice(); }
  TerminalGraphicsScreen(const TerminalGraphicsScreen&) = delete;
  TerminalGraphicsScreen& operator=(const TerminalGraphicsScreen&) = delete;

  // Screen. Empty when the terminal was not asked: the console is not on one, or one that takes
  // no control sequences.
  std::string OpenFailure() const override {
    return why_not_.empty() ? std::string() : "no terminal graphics: " + why_not_;
  }
  // ConsoleWindow: the terminal's keys come through the console, so there are no events.
  bool GivesKeys() const override { return false; }
  // The pointer is reported in pixels where the terminal can, else in cells (read out at the
  // cell's centre).
  void PointerReported(const PointerReport& report) override;
  void SetPointerReadout(const PointerReadout* readout) override;

  // The protocol of the last Open that succeeded.
  TerminalGraphicsProtocol Protocol() const { return protocol_; }
  // Bytes of images since the program started, for measurements.
  long BytesSent() const { return bytes_sent_; }

 private:
  // PacedScreen. Open asks the terminal every time, as a driver is detected anew.
  bool OpenDevice(const std::string& title) override;
  void CloseDevice() override;
  void Present(const DirtyRect& area) override;
  // Stopped and continued meanwhile: graphics mode is entered again and the whole screen sent.
  void BeforeShowing() override;

  void Enter();
  void Send(const std::string& images);
  // The title with what lies under the pointer where it was last reported.
  void ReadOut();
  void ShowTitle(const std::string& title);

  GraphicsTerminal& terminal_;
  ConsoleIo& io_;
  HeldText& console_output_;
  TerminalFinder find_terminal_;
  SixelImages sixel_;
  KittyImages kitty_;
  // The protocol the terminal was found to speak, while open.
  TerminalImages* images_ = &sixel_;
  TerminalGraphicsProtocol protocol_ = TerminalGraphicsProtocol::kSixel;
  // The multiplexer the graphics pass through, and graphics mode's sequences through it.
  Multiplexer multiplexer_ = Multiplexer::kNone;
  std::string enter_, leave_;
  // The first image since entering graphics mode has gone out: the rest are updates.
  bool shown_whole_ = false;
  std::string why_not_;
  long bytes_sent_ = 0;
  std::string title_;        // the screen's own
  std::string shown_title_;  // the terminal's while graphics are shown
  const PointerReadout* readout_ = nullptr;
  bool pointer_reported_ = false;  // the terminal was asked to report its pointer
  bool pixels_reported_ = false;   // it said it reports pixels
  int cell_width_ = 0, cell_height_ = 0;
  int pointer_x_ = -1, pointer_y_ = -1;  // the screen's pixel last reported, -1 before
};

}  // namespace dampplot
