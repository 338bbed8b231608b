// The terminal as the graphics screen: when it shows images by kitty's graphics protocol or
// sixel graphics and is large enough, the framebuffer is drawn on it one terminal pixel per
// framebuffer pixel from the top-left corner, on its alternate screen with the text cursor
// hidden. After the first image only what changed
// goes out, at most 60 times a second, at the same fill-rate pace as the window. Keys come from
// the terminal as in the dialogue; the console's text is held while graphics are shown.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "devices/terminal/graphics_terminal.h"
#include "devices/terminal_graphics/kitty_images.h"
#include "devices/terminal_graphics/sixel_encoder.h"
#include "devices/terminal_graphics/terminal_query.h"
#include "platform/console/console_window.h"
#include "platform/console/held_text.h"
#include "platform/graphics/draw_pacer.h"
#include "platform/graphics/screen.h"

namespace dampplot {

class TerminalGraphicsScreen final : public Screen,
                                     public ConsoleWindow,
                                     private DrawPacer::Target {
 public:
  // What the terminal is, as far as the system knows without asking it: nothing when the
  // console is not on one terminal.
  using TerminalFinder = std::function<std::optional<TerminalWindowSize>()>;

  // Images and questions go to `terminal`; `console_output` is the console's own output, held
  // while graphics are shown. Drawing is paced on the terminal's clock.
  TerminalGraphicsScreen(GraphicsTerminal& terminal, HeldText& console_output,
                         TerminalFinder find_terminal = SharedStandardTerminal);
  ~TerminalGraphicsScreen() override;
  TerminalGraphicsScreen(const TerminalGraphicsScreen&) = delete;
  TerminalGraphicsScreen& operator=(const TerminalGraphicsScreen&) = delete;

  // Screen. Open asks the terminal every time, as a driver is detected anew.
  bool Open(const std::string& title) override;
  void Close() override;
  bool Drawn(const Framebuffer& frame, const DirtyRect& changed, long pixel_ops) override;
  ConsoleWindow* Window() override;
  // Empty when the terminal was not asked: the console is not on one, or one that takes no
  // control sequences.
  std::string OpenFailure() const override {
    return why_not_.empty() ? std::string() : "no terminal graphics: " + why_not_;
  }

  // ConsoleWindow: the terminal's keys come through the console, so there are no events; a
  // look at them shows what is due.
  int EventFd() const override { return -1; }
  WindowEvents TakeEvents() override;
  void Flush() override;
  bool GivesKeys() const override { return false; }

  // The protocol of the last Open that succeeded.
  TerminalGraphicsProtocol Protocol() const { return protocol_; }
  // Running totals for measurements: bytes of images since the program started, the pacing
  // since the last Open.
  long BytesSent() const { return bytes_sent_; }
  const DrawPacer::Stats& GetStats() const { return pacer_.GetStats(); }

 private:
  // DrawPacer::Target
  void Present(const DirtyRect& area) override;
  bool AfterSleep() override { return true; }
  void ShowDue();
  void EnterAgainAfterStop();

  void Enter();
  void Send(const std::string& images);

  GraphicsTerminal& terminal_;
  ConsoleIo& io_;
  HeldText& console_output_;
  TerminalFinder find_terminal_;
  DrawPacer pacer_;
  SixelImages sixel_;
  KittyImages kitty_;
  // The protocol the terminal was found to speak, while open.
  TerminalImages* images_ = &sixel_;
  TerminalGraphicsProtocol protocol_ = TerminalGraphicsProtocol::kSixel;
  const Framebuffer* frame_ = nullptr;
  // The first image since entering graphics mode has gone out: the rest are updates.
  bool shown_whole_ = false;
  bool open_ = false;
  std::string why_not_;
  long bytes_sent_ = 0;
};

}  // namespace dampplot
