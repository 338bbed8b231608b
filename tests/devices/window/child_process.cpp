/*
 * Starts a program with its output on two pipes and gathers that output while waiting for lines or
 * for the exit. Start makes the pipes and spawns; afterwards ReadLine and Wait both pull bytes in
 * through Drain, which appends to out_ and err_ and closes each pipe at its end. Everything runs
 * on the caller's thread, so the pipes empty only during such calls. Stop and the destructor end
 * and reap the child, and RunCommand strings the steps together for a single command.
 */
#include "tests/devices/window/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace dampplot {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without limit.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// A child killed by SIGKILL, signal 9, gives 137, as a shell would report it.
std::optional<int> DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

// Drops every inherited entry named in `changes` and then appends those with a value, so a
// replaced variable does not appear twice.
std::vector<std::string> EnvironmentWith(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool changed = false;
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) env.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& env,
                                                  std::string* error, int pass_fd, bool capture) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // Comes after the copies to 1 and 2: if a pipe's write end happens to be descriptor 3, it has
  // been copied before 3 is replaced.
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  std::unique_ptr<ChildProcess> child(new ChildProcess);
  const int failed =
      posix_spawnp(&child->pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends, or the pipes would never report their end even after
  // the child exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  child->out_fd_ = out_pipe[0];
  child->err_fd_ = err_pipe[0];
  if (failed != 0) {
    *error = argv[0] + ": " + std::strerror(failed);
    // Keeps the destructor's Stop from waiting for or signalling a process that was never started.
    child->pid_ = -1;
    return nullptr;
  }
  return child;
}

ChildProcess::~ChildProcess() {
  Stop();
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

// Does at most one read of 4096 bytes per pipe. True does not mean that something came: a timeout
// gives true as well.
bool ChildProcess::Drain(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // poll skips entries with a negative descriptor, so a pipe already closed needs no special
    // case.
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    if (out_fd_ < 0 && err_fd_ < 0) return false;
    const int ready = poll(fds, 2, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return true;
    int* const own[2] = {&out_fd_, &err_fd_};
    std::string* const text[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(*own[i], buffer, sizeof buffer);
      if (got > 0) {
        text[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(*own[i]);
        *own[i] = -1;
      }
    }
    return true;
  }
}

std::optional<std::string> ChildProcess::ReadLine(Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // Searched before the time is checked, so a line already gathered is returned even with a zero
    // timeout or after the pipe ended. A last piece without a newline is not returned and remains
    // in Stdout().
    const std::size_t end = out_.find('\n', out_read_);
    if (end != std::string::npos) {
      std::string line = out_.substr(out_read_, end - out_read_);
      out_read_ = end + 1;
      return line;
    }
    if (Clock::now() >= deadline || out_fd_ < 0) return std::nullopt;
    if (!Drain(Milliseconds(RemainingMs(deadline))) && out_fd_ < 0) return std::nullopt;
  }
}

std::optional<int> ChildProcess::Wait(Milliseconds timeout) {
  // A child can be reaped only once, so later calls must answer from the stored status.
  if (status_) return status_;
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = DecodeStatus(status);
      // What it wrote last; a descendant holding the pipes open is not waited for long.
      const Clock::time_point rest = Clock::now() + Milliseconds(500);
      while ((out_fd_ >= 0 || err_fd_ >= 0) && Clock::now() < rest) {
        Drain(Milliseconds(RemainingMs(rest)));
      }
      return status_;
    }
    if (done < 0) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    // Reading meanwhile keeps a talkative child from blocking on a full pipe.
    Drain(Milliseconds(10));
  }
}

void ChildProcess::Stop() {
  // Once reaped, the process number may belong to another process and must not be signalled.
  if (pid_ < 0 || status_) return;
  if (Wait(Milliseconds(0))) return;
  kill(pid_, SIGTERM);
  if (Wait(Milliseconds(2000))) return;
  kill(pid_, SIGKILL);
  Wait(Milliseconds(5000));
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Milliseconds timeout) {
  CommandResult result;
  std::string error;
  std::unique_ptr<ChildProcess> child = ChildProcess::Start(argv, env, &error);
  if (!child) {
    result.err = error;
    return result;
  }
  const std::optional<int> status = child->Wait(timeout);
  child->Stop();
  // A timeout stays -1 even though Stop then learns the real status, such as 143 after SIGTERM.
  // The output is copied after Stop so that it includes what was gathered while ending the child.
  result.status = status.value_or(-1);
  result.out = child->Stdout();
  result.err = child->Stderr();
  return result;
}

}  // namespace dampplot
