// A small program on the real console for the terminal tests and for measuring pauses. It reads
// and stops the way the program does, through TerminalIo and Console.
//   console_probe lines N      reads N lines, writes each back in brackets, ends with 0
//   console_probe line-error   reads a line, then stops with run-time error 106
//   console_probe keys N       reads N key codes, writes them as numbers, ends with 0
//   console_probe pauses N MS [fd|polled]
//                              makes N pauses of MS milliseconds, writes how long they took;
//                              with a quiet window attached that has a descriptor to wait on,
//                              or one that must be looked at every few milliseconds
//   console_probe pictures N   in graphics mode by kitty's protocol, writes N image chunks of
//                              4096 bytes in one write, then "after" on the text screen
// Each mode first writes "ready" and the process id, once the terminal is set up.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "devices/terminal/terminal_graphics_mode.h"
#include "devices/terminal/terminal_io.h"
#include "platform/console/console.h"
#include "platform/console/console_window.h"

namespace dampplot {
namespace {

// A window where nothing happens: its descriptor (an empty pipe) never becomes readable.
class QuietWindow final : public ConsoleWindow {
 public:
  explicit QuietWindow(bool has_fd) {
    if (has_fd && pipe2(pipe_, O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
  }
  ~QuietWindow() override {
    for (const int fd : pipe_) {
      if (fd >= 0) close(fd);
    }
  }
  int EventFd() const override { return pipe_[0]; }
  WindowEvents TakeEvents() override {
    ++pumps;
    return {};
  }
  void Flush() override {}
  long pumps = 0;

 private:
  int pipe_[2] = {-1, -1};
};

int Count(int argc, char** argv, int index) {
  return index < argc ? std::atoi(argv[index]) : 1;
}

void Run(Console& console, TerminalIo& io, std::string_view mode, int argc, char** argv) {
  console.WriteLine("ready " + std::to_string(getpid()));
  if (mode == "lines") {
    for (int i = Count(argc, argv, 2); i > 0; --i) {
      console.WriteLine("[" + console.ReadConsoleLine() + "]");
      console.CheckIo();
    }
  } else if (mode == "line-error") {
    console.ReadConsoleLine();
    throw RunError(106);
  } else if (mode == "keys") {
    std::string codes;
    for (int i = Count(argc, argv, 2); i > 0; --i) codes += std::to_string(console.ReadKey()) + " ";
    console.WriteLine(codes);
  } else if (mode == "pauses") {
    const int pauses = Count(argc, argv, 2);
    const int milliseconds = Count(argc, argv, 3);
    const std::string_view window_kind = argc > 4 ? argv[4] : "";
    QuietWindow window(window_kind == "fd");
    if (!window_kind.empty()) console.keys.AttachWindow(&window);
    const auto start = io.Now();
    for (int i = 0; i < pauses; ++i) console.Delay(milliseconds);
    const std::chrono::duration<double, std::milli> took = io.Now() - start;
    console.keys.AttachWindow(nullptr);
    char text[160];
    std::snprintf(text, sizeof text,
                  "%d pauses of %d ms: %.3f ms (expected %d ms), %ld looks at the window", pauses,
                  milliseconds, took.count(), pauses * milliseconds, window.pumps);
    console.WriteLine(text);
  } else if (mode == "pictures") {
    io.MarkGraphicsShown(TerminalGraphicsProtocol::kKitty);
    io.Write(EnterTerminalGraphicsSequence(TerminalGraphicsProtocol::kKitty));
    const std::string chunk = "\x1b_Gm=1,q=2;" + std::string(4096, 'A') + "\x1b\\";
    std::string pictures;
    for (int i = Count(argc, argv, 2); i > 0; --i) pictures += chunk;
    io.Write(pictures);
    if (io.GraphicsShown())
      io.Write(LeaveTerminalGraphicsSequence(TerminalGraphicsProtocol::kKitty));
    io.MarkGraphicsLeft();
    console.WriteLine("after");
  } else {
    console.WriteLine("unknown mode");
    throw Halt(2);
  }
}

}  // namespace
}  // namespace dampplot

int main(int argc, char** argv) {
  using namespace dampplot;
  TerminalIo io;
  Console console(io);
  try {
    Run(console, io, argc > 1 ? argv[1] : "", argc, argv);
    return 0;
  } catch (const RunError& error) {
    console.text.WriteRunError(error.Code(), "Probe");
    return error.Code();
  } catch (const Halt& halt) {
    return halt.Status();
  }
}
