// A private X server (Xvfb) for the window tests, and the X tools that look at it and type
// into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/devices/window/child_process.h"

namespace dampplot {

class XServer {
 public:
  // Whether Xvfb can be found on PATH; without it the window tests are skipped.
  static bool Installed();
  // Starts Xvfb with one screen of `width` x `height`; nullptr with the reason when it fails.
  static std::unique_ptr<XServer> Start(int width, int height, std::string* error);
  ~XServer();

  const std::string& Display() const { return display_; }
  // This process's environment pointed at this server only.
  std::vector<std::string> Environment() const;

  // Runs an X tool against this server.
  CommandResult Run(const std::vector<std::string>& argv) const;
  // Polls the server every 20 ms for a visible window titled `title`; its id, or nullopt.
  std::optional<std::string> FindWindow(const std::string& title, Milliseconds timeout) const;
  // A screenshot of the window saved as a PNG; false with the reason in `error`.
  bool Screenshot(const std::string& window, const std::string& path, std::string* error) const;

 private:
  XServer() = default;
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace dampplot
