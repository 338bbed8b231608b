// Times two commands as whole processes, alternately, and reports each run's wall time and peak
// resident memory (from wait4):
//   process_timer RUNS -- COMMAND A... -- COMMAND B...
// prints RUNS lines "a WALL_US PEAK_KIB" and as many "b ...", after two unreported warm-up runs
// of each. Odd rounds run B first, so that a drift of the machine falls on both alike.
//
// It is linked statically and kept small on purpose: a child's peak memory counts the process it
// was started from until its exec, so a large launcher (an interpreter) would inflate it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kWarmUpRuns = 2;

struct Measurement {
  double wall_us = 0;
  long peak_kib = 0;
};

double NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

Measurement RunOnce(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  Measurement m;
  const double start = NowMicroseconds();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "process_timer: cannot start %s: %s\n", argv[0], std::strerror(errno));
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::fprintf(stderr, "process_timer: wait4: %s\n", std::strerror(errno));
    std::exit(1);
  }
  m.wall_us = NowMicroseconds() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "process_timer: %s failed (wait status %d)\n", argv[0], status);
    std::exit(1);
  }
  m.peak_kib = usage.ru_maxrss;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> commands[2];
  int which = -1;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && which < 1) {
      ++which;
    } else if (which >= 0) {
      commands[which].push_back(argv[i]);
    }
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (runs < 1 || commands[0].empty() || commands[1].empty()) {
    std::fprintf(stderr, "usage: process_timer RUNS -- COMMAND A... -- COMMAND B...\n");
    return 2;
  }
  for (auto& command : commands) command.push_back(nullptr);

  for (int i = 0; i < kWarmUpRuns; ++i) {
    RunOnce(commands[0]);
    RunOnce(commands[1]);
  }
  std::vector<Measurement> results[2];
  for (int round = 0; round < runs; ++round) {
    const int first = round % 2;
    results[first].push_back(RunOnce(commands[first]));
    results[1 - first].push_back(RunOnce(commands[1 - first]));
  }
  for (int c = 0; c < 2; ++c) {
    for (const Measurement& m : results[c]) {
      std::printf("%c %.1f %ld\n", c == 0 ? 'a' : 'b', m.wall_us, m.peak_kib);
    }
  }
  return 0;
}
