// Child processes for the window tests: started with a chosen environment, their output read
// line by line with a time bound, and always ended and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dampplot {

using Milliseconds = std::chrono::milliseconds;

// This process's environment with some variables set (value) or removed (nullopt).
std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes);

class ChildProcess {
 public:
  // Starts `argv` with `env`, standard input from /dev/null and its output captured (or
  // discarded). When `pass_fd` is given it is handed to the child as descriptor 3.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& env,
                                             std::string* error, int pass_fd = -1,
                                             bool capture = true);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of standard output without its line end; nullopt at its end or when none
  // came within `timeout`.
  std::optional<std::string> ReadLine(Milliseconds timeout);
  // The exit status (128 + signal when killed by one), or nullopt if it still runs after
  // `timeout`. Output left unread stays available.
  std::optional<int> Wait(Milliseconds timeout);
  // Ends it: SIGTERM, then SIGKILL if it lingers; reaps it.
  void Stop();

  const std::string& Stdout() const { return out_; }
  const std::string& Stderr() const { return err_; }
  pid_t Pid() const { return pid_; }

 private:
  ChildProcess() = default;
  // Reads what is there, waiting up to `timeout` for something; false once both pipes ended.
  bool Drain(Milliseconds timeout);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::size_t out_read_ = 0;  // the part of out_ ReadLine has handed out
  std::string err_;
  std::optional<int> status_;
};

struct CommandResult {
  int status = -1;  // -1 when it did not finish in time
  std::string out;
  std::string err;
};

// Runs `argv` to its end, or stops it after `timeout`.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Milliseconds timeout);

}  // namespace dampplot
