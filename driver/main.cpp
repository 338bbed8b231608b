// dampplot: plots a damped sine, its derivative and its running integral.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "base/run_stop.h"
#include "devices/desktop_devices.h"
#include "driver/command_line.h"
#include "driver/hold_at_end.h"
#include "driver/program_flow.h"

namespace {

// The run on the desktop's devices. They are gone when it returns: the window closed, the
// console's held text written, the terminal as it was found.
dampplot::RunEnd Run(const dampplot::CommandLine& command) {
  try {
    dampplot::DesktopDevices devices;
    return dampplot::RunProgram(devices.platform, {},
                                dampplot::UnusedArgumentsNotice(command.unused));
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "dampplot: internal error: %s\n", fault.what());
    return {.status = dampplot::kInternalFaultStatus};
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const dampplot::CommandLine command = dampplot::ReadCommandLine(args);
  switch (command.request) {
    case dampplot::CommandLineRequest::kHelp:
      return dampplot::PrintAnswer("dampplot", dampplot::HelpText());
    case dampplot::CommandLineRequest::kVersion:
      return dampplot::PrintAnswer("dampplot", dampplot::VersionText("dampplot"));
    case dampplot::CommandLineRequest::kRun:
      break;
  }
  const dampplot::RunEnd end = Run(command);
  if (command.hold && !end.normal) dampplot::HoldUntilEnter(STDIN_FILENO);
  return end.status;
}
