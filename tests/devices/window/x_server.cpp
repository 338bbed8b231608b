/*
 * Runs a throwaway Xvfb process and points command-line X tools at it. Start launches the server
 * and waits on a pipe for its display number, which becomes the DISPLAY value in Environment. Run
 * passes that environment to every tool, so FindWindow and Screenshot, which go through it, work
 * on this server and not on the user's own display. The destructor stops the process, so the
 * object has to outlive whatever uses its display.
 */
#include "tests/devices/window/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace dampplot {
namespace {

constexpr Milliseconds kToolTimeout{10'000};

}  // namespace

bool XServer::Installed() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::unique_ptr<XServer> XServer::Start(int width, int height, std::string* error) {
  int display_pipe[2];
  if (pipe2(display_pipe, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::unique_ptr<XServer> server(new XServer);
  // -displayfd: the server picks a free display and writes its number to descriptor 3.
  server->server_ = ChildProcess::Start(
      {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
      EnvironmentWith({}), error, display_pipe[1], /*capture=*/false);
  // With our copy of the write end closed, a server that dies early gives end of file at once;
  // left open, it would make the loop below wait out its 10 seconds.
  close(display_pipe[1]);
  if (!server->server_) {
    close(display_pipe[0]);
    return nullptr;
  }
  std::string number;
  pollfd ready{display_pipe[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on to the newline: "99\n" becomes ":99". The
  // timeout applies to each wait, not to the whole loop.
  while (number.find('\n') == std::string::npos && poll(&ready, 1, 10'000) > 0) {
    char buffer[32];
    const ssize_t got = read(display_pipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(display_pipe[0]);
  if (number.find('\n') == std::string::npos) {
    *error = "Xvfb did not report its display";
    // Dropping `server` here runs the destructor, which stops the silent process.
    return nullptr;
  }
  server->display_ = ":" + number.substr(0, number.find('\n'));
  return server;
}

XServer::~XServer() {
  if (server_) server_->Stop();
}

std::vector<std::string> XServer::Environment() const {
  return EnvironmentWith({{"DISPLAY", display_},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"SDL_VIDEODRIVER", std::nullopt}});
}

CommandResult XServer::Run(const std::vector<std::string>& argv) const {
  return RunCommand(argv, Environment(), kToolTimeout);
}

std::optional<std::string> XServer::FindWindow(const std::string& title,
                                               Milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const CommandResult found = Run({"xdotool", "search", "--onlyvisible", "--name", title});
    // Several windows can match; the first id listed is taken.
    if (found.status == 0 && !found.out.empty()) return found.out.substr(0, found.out.find('\n'));
    std::this_thread::sleep_for(Milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool XServer::Screenshot(const std::string& window, const std::string& path,
                         std::string* error) const {
  const CommandResult shot = Run(
      {"sh", "-c", "xwd -id " + window + " -silent | /usr/bin/convert xwd:- 'png:" + path + "'"});
  // A pipeline's status is that of its last command, here convert.
  if (shot.status != 0) {
    *error = "screenshot failed (" + std::to_string(shot.status) + "): " + shot.err;
    return false;
  }
  return true;
}

}  // namespace dampplot
