// The real console: standard input and output. When standard input is a terminal it is put in
// raw mode for the line editor and the key reads: keys arrive one by one without echo, Enter as
// CR, Ctrl+S and Ctrl+Q as keys (no flow control); the interrupt key still raises SIGINT, which
// sets the break flag and ends a wait for input (no descriptor is needed for that); where it
// raises none (no controlling terminal), its byte, 0x03, sets the break flag instead. The terminal
// is put back as it was found on every way out: destruction, exit(), and the signals that end
// the process or stop it (terminal_signals.h).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "devices/terminal/graphics_terminal.h"
#include "platform/console/console_io.h"

namespace dampplot {

struct TerminalProcessState;

class TerminalIo final : public ConsoleIo, public GraphicsTerminal {
 public:
  // Takes over standard input and output, and the signals; at most one exists at a time.
  TerminalIo();
  ~TerminalIo() override;
  TerminalIo(const TerminalIo&) = delete;
  TerminalIo& operator=(const TerminalIo&) = delete;

  // Puts the terminal back as it was found; later calls do nothing.
  void Restore();

  void Write(std::string_view bytes) override;
  // When standard error and output are both terminals and the console's last line is
  // unfinished, the message starts on a line of its own.
  void WriteMessage(std::string_view line) override;
  // The terminal's own sequence, from its description.
  std::string_view ClearScreenSequence() const override { return clear_sequence_; }
  bool InputIsTerminal() const override { return input_is_terminal_; }
  int ReadByte(Clock::time_point deadline, WatchedWindow window) override;
  Clock::time_point Now() override;
  void WaitUntil(Clock::time_point deadline, WatchedWindow window) override;
  bool TakeInterrupt() override;
  bool TakeContinued() override;
  void DiscardTypedAhead() override;

  // GraphicsTerminal
  ConsoleIo& Io() override { return *this; }
  void PutBack(std::string_view bytes) override;
  void AnswerStillDue() override;
  void MarkGraphicsShown(TerminalGraphicsProtocol protocol) override;
  void MarkGraphicsLeft() override;
  void SetGraphicsLeave(std::string_view leave) override;
  bool GraphicsShown() const override;

 private:
  void ClearPutBack();

  // Reads what standard input has; marks the input ended at end of file or on an error.
  void ReadInput();

  // What the signal handlers and the exit handler must find (terminal_process_state.h).
  std::unique_ptr<TerminalProcessState> process_;
  bool input_is_terminal_ = false;
  bool output_is_terminal_ = false;
  bool input_ended_ = false;
  bool output_closed_ = false;
  std::string clear_sequence_;
  bool output_at_line_start_ = true;
  int message_fd_ = -1;  // standard error as found, for the signals' last line
  std::array<unsigned char, 4096> buffer_{};
  std::size_t buffer_pos_ = 0;
  std::size_t buffer_len_ = 0;
  // Read again before the buffer, from put_back_pos_ on: a flood of keys typed during a
  // question costs a step a byte, not a copy of the rest.
  std::string put_back_;
  std::size_t put_back_pos_ = 0;
};

}  // namespace dampplot
