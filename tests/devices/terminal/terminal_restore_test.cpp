// The real terminal, in a pseudo-terminal: raw mode while the console runs, and the terminal as
// it was after every way out. The probe runs under a non-interactive `sh -c`, which, unlike an
// interactive shell, does not put the terminal back itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devices/terminal/terminal_graphics_mode.h"

namespace dampplot {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kPatience = std::chrono::seconds(10);

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The probe under `sh -c` on a fresh pseudo-terminal. The test holds the terminal's slave side
// too, so it can read the settings before, during and after the run.
class PtyRun {
 public:
  // `stdin_text`, when given, is piped to the probe instead of the terminal.
  explicit PtyRun(std::vector<std::string> probe_args, const char* stdin_text = nullptr) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(slave_, &before_);
    std::string script = "trap : INT; ";  // the shell outlives a Ctrl+C and reports the status
    if (stdin_text != nullptr) script += "printf '" + std::string(stdin_text) + "' | ";
    script += "\"$0\" \"$@\"; echo \"status=$?\"";
    std::vector<std::string> args = {"sh", "-c", script, CONSOLE_PROBE};
    args.insert(args.end(), probe_args.begin(), probe_args.end());

    child_ = fork();
    if (child_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dup2(slave_, STDERR_FILENO);
      close(master_);
      close(slave_);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv("/bin/sh", argv.data());
      _exit(127);
    }
  }

  ~PtyRun() {
    if (child_ > 0 && !finished_) {
      kill(-child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  bool Started() const { return child_ > 0; }
  const termios& Before() const { return before_; }
  termios Settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const std::string& Output() const { return output_; }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the terminal's output until `text` appears at or after `from`, pausing `pace` after
  // each read of at most 512 bytes; false when it does not in time.
  bool WaitFor(const std::string& text, std::size_t from = 0, milliseconds pace = milliseconds(0)) {
    const auto give_up = Clock::now() + kPatience;
    while (output_.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<milliseconds>(give_up - Clock::now()).count();
      if (left <= 0) return false;
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[512];
      const ssize_t count = read(master_, chunk, sizeof chunk);
      if (count <= 0) return false;
      output_.append(chunk, static_cast<std::size_t>(count));
      std::this_thread::sleep_for(pace);
    }
    return true;
  }

  // The probe's process id, from its "ready" line.
  pid_t WaitUntilReady() {
    if (!WaitFor("ready ") || !WaitFor("\n", output_.find("ready "))) return -1;
    const std::size_t at = output_.find("ready ") + 6;
    return static_cast<pid_t>(std::stol(output_.substr(at)));
  }

  // The probe's exit status as the shell reported it; -1 when the run did not end in time.
  int Finish() {
    if (!WaitFor("status=") || !WaitFor("\n", output_.find("status="))) return -1;
    const auto give_up = Clock::now() + kPatience;
    while (waitpid(child_, nullptr, WNOHANG) == 0) {
      if (Clock::now() > give_up) return -1;
      std::this_thread::sleep_for(milliseconds(5));
    }
    finished_ = true;
    return std::stoi(output_.substr(output_.find("status=") + 7));
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  bool finished_ = false;
  termios before_{};
  std::string output_;
};

#define START_PROBE(run)                                                  \
  do {                                                                    \
    if (!(run).Started()) GTEST_SKIP() << "no pseudo-terminal available"; \
  } while (0)

// Raw mode as the console sets it: keys one by one, no echo, flow control off, Enter as CR,
// Ctrl+Z a key; the interrupt key and output processing kept.
void ExpectRawMode(const termios& settings) {
  EXPECT_EQ(settings.c_lflag & ICANON, 0u);
  EXPECT_EQ(settings.c_lflag & ECHO, 0u);
  EXPECT_NE(settings.c_lflag & ISIG, 0u);
  EXPECT_EQ(settings.c_iflag & IXON, 0u);
  EXPECT_EQ(settings.c_iflag & ICRNL, 0u);
  EXPECT_NE(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(settings.c_cc[VSUSP], _POSIX_VDISABLE);
}

TEST(TerminalIo, NormalEndRestoresTheTerminal) {
  PtyRun run({"lines", "3"});
  START_PROBE(run);
  ASSERT_GT(run.WaitUntilReady(), 0) << run.Output();
  ExpectRawMode(run.Settings());
  ASSERT_FALSE(SameSettings(run.Settings(), run.Before()));

  run.Type(
      "ab\x13"
      "c\x11\r");  // Ctrl+S deletes; Ctrl+Q is an ignored key, not flow control
  ASSERT_TRUE(run.WaitFor("[ac]\r\n")) << run.Output();
  run.Type("1\x1b[");  // an arrow split across two reads
  std::this_thread::sleep_for(milliseconds(10));
  run.Type("D2\r");
  ASSERT_TRUE(run.WaitFor("[12]\r\n")) << run.Output();
  run.Type("abc\x1b");  // a lone Esc, told from a sequence by the time nothing follows
  std::this_thread::sleep_for(milliseconds(200));
  run.Type("d\r");
  ASSERT_TRUE(run.WaitFor("[d]\r\n")) << run.Output();

  EXPECT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_TRUE(SameSettings(run.Settings(), run.Before()));
}

TEST(TerminalIo, KeysWithoutACharacterGiveZeroAndTheirScanCode) {
  PtyRun run({"keys", "7"});
  START_PROBE(run);
  ASSERT_GT(run.WaitUntilReady(), 0) << run.Output();
  run.Type("\x1bOP");  // F1
  run.Type("\x1b[D");  // Left
  run.Type("ż");
  run.Type("q");
  EXPECT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_NE(run.Output().find("0 59 0 75 197 188 113 \r\n"), std::string::npos) << run.Output();
}

TEST(TerminalIo, RunTimeErrorRestoresTheTerminal) {
  PtyRun run({"line-error"});
  START_PROBE(run);
  ASSERT_GT(run.WaitUntilReady(), 0) << run.Output();
  run.Type("12\r");
  EXPECT_EQ(run.Finish(), 106) << run.Output();
  EXPECT_NE(run.Output().find("12\r\nRuntime error 106 at Probe.\r\n"), std::string::npos)
      << run.Output();
  EXPECT_TRUE(SameSettings(run.Settings(), run.Before()));
}

TEST(TerminalIo, BreakRestoresTheTerminal) {
  for (const char* mode : {"keys", "lines"}) {
    PtyRun run({mode});
    START_PROBE(run);
    ASSERT_GT(run.WaitUntilReady(), 0) << run.Output();
    if (std::string(mode) == "lines") {
      const std::size_t typed_from = run.Output().size();
      run.Type("12");
      ASSERT_TRUE(run.WaitFor("12", typed_from)) << run.Output();
    }
    run.Type("\x03");  // the interrupt key raises SIGINT
    EXPECT_EQ(run.Finish(), 255) << mode << ": " << run.Output();
    EXPECT_NE(run.Output().find("^C\r\n"), std::string::npos) << run.Output();
    EXPECT_TRUE(SameSettings(run.Settings(), run.Before())) << mode;
  }
}

TEST(TerminalIo, FatalSignalsRestoreTheTerminalAndStillEndTheProcess) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    PtyRun run({"keys"});
    START_PROBE(run);
    const pid_t probe = run.WaitUntilReady();
    ASSERT_GT(probe, 0) << run.Output();
    ExpectRawMode(run.Settings());
    ASSERT_EQ(kill(probe, signal_number), 0);
    EXPECT_EQ(run.Finish(), 128 + signal_number) << strsignal(signal_number);
    EXPECT_TRUE(SameSettings(run.Settings(), run.Before())) << strsignal(signal_number);
  }
}

// A stop from outside while the pictures are being written: the stop's handler ends the command
// under way and deletes the images, and nothing of the pictures follows on the shell's screen
// (once continued, the program sends them whole again). The probe's group has no shell to stop
// it, so it goes on at once.
TEST(TerminalIo, AStopWhileThePicturesAreWrittenLeavesNoneOfTheirRestBehindIt) {
  PtyRun run({"pictures", "64"});
  START_PROBE(run);
  const pid_t probe = run.WaitUntilReady();
  ASSERT_GT(probe, 0) << run.Output();
  // Unread, the pictures fill the terminal's buffer and the write waits.
  std::this_thread::sleep_for(milliseconds(200));
  ASSERT_EQ(kill(probe, SIGTSTP), 0);
  EXPECT_EQ(run.Finish(), 0);
  const std::string& output = run.Output();
  const std::string leave(kLeaveKittyGraphics);
  const std::size_t left = output.find(leave);
  ASSERT_NE(left, std::string::npos) << "graphics mode not left";
  EXPECT_EQ(output.find(leave, left + 1), std::string::npos) << "graphics mode left twice";
  // The handler's terminator ends the command it cut: before it, only whole chunk commands.
  const std::string before = output.substr(0, left);
  EXPECT_EQ(before.substr(before.size() - 2), "\x1b\\");
  const std::string after = output.substr(left + leave.size());
  EXPECT_EQ(after.find('A'), std::string::npos)
      << "pictures written after the terminal was handed back: " << after.substr(0, 80);
  EXPECT_NE(after.find("after"), std::string::npos);
}

// The interrupt key while the pictures go to a terminal that reads them slowly, but reads them:
// the write is not taken for one held by a terminal that has stopped reading, so the break
// waits for it and no command is cut.
TEST(TerminalIo, TheInterruptKeyDoesNotCutThePicturesForATerminalThatReadsSlowly) {
  PtyRun run({"pictures", "64"});
  START_PROBE(run);
  ASSERT_GT(run.WaitUntilReady(), 0) << run.Output();
  run.Type("\x03");
  // About 2 s for all of them: longer than the interrupt key waits for a held call.
  ASSERT_TRUE(run.WaitFor("^C", 0, milliseconds(4))) << run.Output().size() << " bytes read";
  EXPECT_EQ(run.Finish(), 255);
  const std::string& output = run.Output();
  const std::string chunk = "\x1b_Gm=1,q=2;" + std::string(4096, 'A') + "\x1b\\";
  std::size_t whole = 0;
  for (std::size_t at = output.find(chunk); at != std::string::npos;
       at = output.find(chunk, at + chunk.size())) {
    ++whole;
  }
  EXPECT_EQ(whole, 64u);
  // Graphics mode left in order after the last of them, then the break's mark.
  EXPECT_NE(output.find(chunk + std::string(kLeaveKittyGraphics) + "^C"), std::string::npos);
}

TEST(TerminalIo, PipedInputLeavesTheTerminalAlone) {
  PtyRun run({"lines", "2"}, "5\\r\\n6");
  START_PROBE(run);
  EXPECT_EQ(run.Finish(), 0) << run.Output();
  EXPECT_NE(run.Output().find("5\r\n[5]\r\n6\r\n[6]\r\n"), std::string::npos) << run.Output();
  EXPECT_TRUE(SameSettings(run.Settings(), run.Before()));
}

TEST(TerminalIo, AClosedOutputIsNoCrash) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  close(output[0]);  // nobody reads: every write fails with EPIPE
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    execl(CONSOLE_PROBE, CONSOLE_PROBE, "lines", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  int status = 0;
  const auto give_up = Clock::now() + kPatience;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the probe did not end";
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  // It ran on to its end: the empty input is I/O error 106, as it would be with an output.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 106);
}

}  // namespace
}  // namespace dampplot
