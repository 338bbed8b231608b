/*
 * Sorts the command line into a request, the hold flag and leftovers, and builds the texts that
 * answer it. No argument is rejected here: what is not a known option is collected, and
 * UnusedArgumentsNotice words the message about it. The text functions only return strings;
 * PrintAnswer writes one to standard output and turns the outcome into a status.
 */
#include "driver/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/shown_text.h"

namespace dampplot {

// Expects the arguments without the program name, which would otherwise be collected as unused.
CommandLine ReadCommandLine(std::span<const std::string_view> args) {
  CommandLine command;
  bool options_ended = false;
  for (const std::string_view arg : args) {
    const bool option = !options_ended;
    if (option && arg == "--") {
      // The first -- is consumed; whatever follows it, even --hold or another --, goes to unused.
      options_ended = true;
    } else if (option && (arg == "-h" || arg == "--help" || arg == "--version")) {
      // The first request wins: --version --help gives kVersion. Later arguments are still read,
      // so a --hold after it counts.
      if (command.request == CommandLineRequest::kRun) {
        command.request =
            arg == "--version" ? CommandLineRequest::kVersion : CommandLineRequest::kHelp;
      }
    } else if (option && arg == "--hold") {
      command.hold = true;
    } else {
      command.unused.emplace_back(arg);
    }
  }
  return command;
}

std::string UnusedArgumentsNotice(const std::vector<std::string>& unused) {
  if (unused.empty()) return {};
  std::string notice =
      unused.size() == 1 ? "dampplot: argument not used:" : "dampplot: arguments not used:";
  for (const std::string& arg : unused) notice += " '" + Shown(arg) + "'";
  // The doubled backslashes keep \n as two characters in the message, for the shell's printf to
  // turn into line breaks. The notice itself ends without a line break.
  notice +=
      "; the values are asked for below, or piped: printf '0\\n10\\n2\\n0.5\\n0\\n3\\n' | "
      "dampplot (dampplot-png takes them as options)";
  return notice;
}

// The status 1 described here must stay equal to kUnwrittenAnswerStatus, which PrintAnswer
// returns.
std::string HelpText() {
  return "Usage: dampplot [--hold] [-h | --help | --version]\n"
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
         "  --hold       when the run ends otherwise than normally (a run-time error,\n"
         "               \"Graph Error\", Ctrl+C) and standard input is a terminal,\n"
         "               wait for Enter, so that the terminal keeps the message: the\n"
         "               desktop menu's entry runs dampplot --hold\n"
         "  -h, --help   display this help and exit\n"
         "  --version    output version information and exit\n"
         "Other arguments are not used (standard error says so); the values are typed\n"
         "in the dialogue, or piped: printf '0\\n10\\n2\\n0.5\\n0\\n3\\n' | dampplot\n"
         "\n"
         "Exit status: 0 done, also after \"Graph Error\" (no window could be opened);\n"
         "106 a value that is not a number; 200, 205, 207 a run-time error of the\n"
         "computation or the plot (each with its reason on standard error); 255\n"
         "interrupted, or the window closed; 70 an internal fault (memory exhausted,\n"
         "say); 1 the answer to --help or --version could not be written. A signal\n"
         "that ends the run puts the terminal back and ends it by that signal.\n"
         "\n"
         "Full documentation: man dampplot (in the source tree: man packaging/dampplot.1)\n";
}

std::string VersionText(std::string_view program) {
  constexpr std::string_view kNotice =
      "Copyright (C) 2026 the dampplot project.\n"
      "No licence has been chosen for dampplot.\n";
  return std::string(program) + " " + DAMPPLOT_VERSION + "\n" + std::string(kNotice);
}

int PrintAnswer(std::string_view program, const std::string& text) {
  // fwrite may only fill the buffer, so a full disk can show up first at the flush; both must
  // succeed for a status of 0.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    // A string_view need not end in a null character, so the precision bounds the name; errno is
    // read before fprintf can change it.
    std::fprintf(stderr, "%.*s: cannot write standard output: %s\n",
                 static_cast<int>(program.size()), program.data(), std::strerror(errno));
    return kUnwrittenAnswerStatus;
  }
  return 0;
}

}  // namespace dampplot
