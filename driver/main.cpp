// dampplot: plots a damped sine, its derivative and its running integral.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_stop.h"
#include "devices/desktop_devices.h"
#include "driver/command_line.h"
#include "driver/program_flow.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (dampplot::ReadCommandLine(args)) {
    case dampplot::CommandLineRequest::kHelp:
      return dampplot::PrintAnswer("dampplot", dampplot::HelpText());
    case dampplot::CommandLineRequest::kVersion:
      return dampplot::PrintAnswer("dampplot", dampplot::VersionText("dampplot"));
    case dampplot::CommandLineRequest::kRun:
      break;
  }
  try {
    dampplot::DesktopDevices devices;
    return dampplot::RunProgram(devices.platform);
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "dampplot: internal error: %s\n", fault.what());
    return dampplot::kInternalFaultStatus;
  }
}
