#include "driver/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dampplot {

CommandLineRequest ReadCommandLine(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (arg == "--") break;
    if (arg == "--help") return CommandLineRequest::kHelp;
    if (arg == "--version") return CommandLineRequest::kVersion;
  }
  return CommandLineRequest::kRun;
}

std::string HelpText() {
  return "Usage: dampplot [--help | --version]\n"
         "Plots f1(x)=A*exp(-a*x+b)*sin(c*x), its derivative f2 and its running\n"
         "integral f3. A dialogue in Polish asks for the interval and the four\n"
         "coefficients, on the terminal or from a pipe (one value a line); a splash\n"
         "screen and then the plot are shown in a 640x480 window, each until a key\n"
         "is pressed.\n"
         "Where no window can be opened (over SSH, say), they are shown in the\n"
         "terminal itself if it shows images (kitty's graphics protocol or sixel)\n"
         "and at least 640x480 pixels: dampplot asks the terminal and waits at most\n"
         "1 s for its answer. If it cannot, a second line on standard error says\n"
         "why, such as \"dampplot: no terminal graphics: the terminal did not answer\".\n"
         "\n"
         "  --help     display this help and exit\n"
         "  --version  output version information and exit\n"
         "Any other argument is ignored.\n"
         "\n"
         "Exit status: 0 done, also after \"Graph Error\" (no window could be opened);\n"
         "106 a value that is not a number; 200, 205, 207 a run-time error of the\n"
         "computation or the plot; 255 interrupted, or the window closed; 70 an\n"
         "internal fault (memory exhausted, say). A signal that ends the run puts the\n"
         "terminal back and ends it by that signal.\n"
         "\n"
         "Full documentation: man dampplot\n";
}

std::string VersionText(std::string_view program) {
  constexpr std::string_view kNotice =
      "Copyright (C) 2026 the dampplot project.\n"
      "No licence has been chosen for dampplot.\n";
  return std::string(program) + " " + DAMPPLOT_VERSION + "\n" + std::string(kNotice);
}

int PrintAnswer(std::string_view program, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%.*s: cannot write standard output: %s\n",
                 static_cast<int>(program.size()), program.data(), std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace dampplot
