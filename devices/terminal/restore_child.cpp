#include "devices/terminal/restore_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

namespace dampplot {
namespace {

// How long Stop waits for the child's word that it has begun its write, and then for the write
// to be under way.
constexpr int kChildWritingMs = 100;
constexpr long kChildInWriteNs = 5'000'000;
// The longest write handed on: the handlers' texts are short.
constexpr std::size_t kMaxHandedOn = 256;
// All the child may be owed at once: a handful of the handlers' texts.
constexpr std::size_t kMaxOwed = 4096;
// The signals that ask the child to end: each gets a last try of what puts the terminal back.
constexpr int kToldToEnd[] = {SIGTERM, SIGHUP, SIGINT};
// How often the last try's timer cuts a write that waits, to look at the clock.
constexpr suseconds_t kLastTryTickUs = 20'000;

struct HandedOn {
  int fd;
  HandlerText kind;
  std::size_t size;
};

// What the child owes the terminal, where the child's handler finds it (the child's own copy of
// the process: the process the handler ran in never touches it).
struct Owed {
  int fd = -1;  // where `text` goes
  char text[kMaxOwed];
  std::size_t size = 0;
  // What of it puts the terminal back, for the last try.
  int puts_back_fd = -1;
  char puts_back[kMaxOwed];
  std::size_t puts_back_size = 0;
};
Owed g_owed;

// Writes all of `bytes`, waiting as long as it takes (also while the process it was forked from
// has the shared terminal non-blocking for a bounded write of its own).
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      poll(&output, 1, -1);
    } else if (written == 0 || errno != EINTR) {
      return;  // the terminal is gone
    }
  }
}

bool ReadAll(int fd, void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Standard output and standard error are most often the same terminal by two descriptors.
bool SameFile(int first, int second) {
  if (first == second) return true;
  struct stat one {};
  struct stat other {};
  if (fstat(first, &one) != 0 || fstat(second, &other) != 0) return false;
  if (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode)) return one.st_rdev == other.st_rdev;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void CloseRange(unsigned first, unsigned last) {
  if (close_range(first, last, 0) == 0) return;
  // A kernel without close_range: each one, up to the descriptors' limit.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t end = std::min<rlim_t>(last, limit.rlim_cur);
  for (rlim_t fd = first; fd < end; ++fd) close(static_cast<int>(fd));
}

// The child keeps nothing of the process's world but what it writes to and its pipes: a window's
// connection, a lock's file, another program's pipe go with the process.
void CloseAllBut(int* keep, std::size_t count) {
  std::sort(keep, keep + count);
  unsigned first = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (keep[i] < 0 || static_cast<unsigned>(keep[i]) < first) continue;
    if (static_cast<unsigned>(keep[i]) > first) CloseRange(first, keep[i] - 1U);
    first = keep[i] + 1U;
  }
  CloseRange(first, ~0U);
}

long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1'000'000L;
}

extern "C" void OnLastTryTick(int) {}

// Writes what it can of `bytes` within `milliseconds`, the terminal's open file left blocking: the
// shell shares it and, the process the child was forked from having ended, writes and reads its
// own again (non-blocking, its reads and writes would fail). A timer ticking without SA_RESTART
// cuts a write that waits; ticking on, it cuts one that began just after a tick, too.
void WriteWithinByTimer(int fd, std::string_view bytes, int milliseconds) {
  struct sigaction tick {};
  tick.sa_handler = OnLastTryTick;
  sigemptyset(&tick.sa_mask);
  sigaction(SIGALRM, &tick, nullptr);
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
  const itimerval ticking{{0, kLastTryTickUs}, {0, kLastTryTickUs}};
  setitimer(ITIMER_REAL, &ticking, nullptr);
  const long deadline = MonotonicMs() + milliseconds;
  while (!bytes.empty() && MonotonicMs() < deadline) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd output{fd, POLLOUT, 0};
      poll(&output, 1, static_cast<int>(kLastTryTickUs / 1000));
    } else if (written == 0 || errno != EINTR) {
      break;  // the terminal is gone
    }
  }
  const itimerval stopped{};
  setitimer(ITIMER_REAL, &stopped, nullptr);
}

void HoldEndingSignals(int how) {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int number : kToldToEnd) sigaddset(&ending, number);
  sigprocmask(how, &ending, nullptr);
}

// The child is told to end: a last try (within kHandlerWriteMs) of what puts the terminal back,
// then the signal's own action.
extern "C" void OnToldToEnd(int signal_number) {
  if (g_owed.puts_back_size > 0) {
    WriteWithinByTimer(g_owed.puts_back_fd,
                       std::string_view(g_owed.puts_back, g_owed.puts_back_size), kHandlerWriteMs);
  }
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

// The handlers of the process it was forked from are not the child's: each signal takes its own
// action (one ignored stays ignored), and those of kToldToEnd end it after the last try. A write
// whose reader has gone fails rather than ends it.
void TakeChildSignals() {
  struct sigaction told_to_end {};
  told_to_end.sa_handler = OnToldToEnd;
  sigemptyset(&told_to_end.sa_mask);
  for (const int number : kToldToEnd) sigaddset(&told_to_end.sa_mask, number);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction now {};
    if (sigaction(number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    const bool told =
        std::find(std::begin(kToldToEnd), std::end(kToldToEnd), number) != std::end(kToldToEnd);
    sigaction(number, told ? &told_to_end : &by_default, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

void Append(char* into, std::size_t& size, std::string_view text) {
  std::memcpy(into + size, text.data(), text.size());
  size += text.size();
}

// Called with the ending signals held, so that the last try finds what it owes whole.
void Owe(int fd, std::string_view text, HandlerText kind) {
  text = text.substr(0, kMaxOwed);
  if (g_owed.size > 0 && (!SameFile(fd, g_owed.fd) || text.size() > kMaxOwed - g_owed.size)) {
    // Owed to another file (or more than is ever handed on): what is owed so far goes first.
    WriteAll(g_owed.fd, std::string_view(g_owed.text, g_owed.size));
    g_owed.size = 0;
  }
  if (g_owed.size == 0) g_owed.fd = fd;
  Append(g_owed.text, g_owed.size, text);
  if (kind != HandlerText::kPutsTerminalBack) return;
  if (g_owed.puts_back_size > 0 &&
      (!SameFile(fd, g_owed.puts_back_fd) || text.size() > kMaxOwed - g_owed.puts_back_size)) {
    g_owed.puts_back_size = 0;
  }
  g_owed.puts_back_fd = fd;
  Append(g_owed.puts_back, g_owed.puts_back_size, text);
}

// The child: what the write started with, then each write handed on after it, in order, until
// the pipe closes (the process it was forked from has stopped it, or ended); then all of it in
// one write().
[[noreturn]] void RunChild(const RestoreChild& child, int fd, std::string_view rest,
                           HandlerText kind, int handed_on, int writing) {
  // The mask the handler ran with is left behind.
  HoldEndingSignals(SIG_SETMASK);
  TakeChildSignals();
  int keep[] = {child.outputs[0], child.outputs[1], handed_on, writing};
  CloseAllBut(keep, std::size(keep));
  Owe(fd, rest, kind);
  HoldEndingSignals(SIG_UNBLOCK);
  HandedOn next{};
  char bytes[kMaxHandedOn];
  while (ReadAll(handed_on, &next, sizeof next) && next.size <= sizeof bytes &&
         ReadAll(handed_on, bytes, next.size)) {
    HoldEndingSignals(SIG_BLOCK);
    Owe(next.fd, std::string_view(bytes, next.size), next.kind);
    HoldEndingSignals(SIG_UNBLOCK);
  }
  [[maybe_unused]] const ssize_t told = write(writing, "w", 1);
  close(writing);
  WriteAll(g_owed.fd, std::string_view(g_owed.text, g_owed.size));
  HoldEndingSignals(SIG_BLOCK);  // written: the terminal is back, no last try
  _exit(0);
}

// Starts the child with the rest of the write; false when it cannot be started.
bool HandOn(RestoreChild& child, int fd, std::string_view rest, HandlerText kind) {
  // Not inherited by a helper program a library starts, which would hold the child's pipe open.
  int handed_on[2];
  int writing[2];
  if (pipe2(handed_on, O_CLOEXEC) != 0) return false;
  if (pipe2(writing, O_CLOEXEC) != 0) {
    close(handed_on[0]);
    close(handed_on[1]);
    return false;
  }
  const pid_t pid = _Fork();
  if (pid == 0) {
    close(handed_on[1]);
    close(writing[0]);
    RunChild(child, fd, rest, kind, handed_on[0], writing[1]);
  }
  close(handed_on[0]);
  close(writing[1]);
  if (pid < 0) {
    close(handed_on[1]);
    close(writing[0]);
    return false;
  }
  child.pipe = handed_on[1];
  child.writing = writing[0];
  return true;
}

void SendOn(const RestoreChild& child, int fd, std::string_view bytes, HandlerText kind) {
  char message[sizeof(HandedOn) + kMaxHandedOn];
  const HandedOn header{fd, kind, std::min(bytes.size(), kMaxHandedOn)};
  std::memcpy(message, &header, sizeof header);
  std::memcpy(message + sizeof header, bytes.data(), header.size);
  // At most PIPE_BUF bytes: written whole.
  [[maybe_unused]] const ssize_t sent = write(child.pipe, message, sizeof header + header.size);
}

}  // namespace

void RestoreChild::Stop() {
  if (pipe < 0) return;
  const int saved_errno = errno;
  close(pipe);
  pipe = -1;
  pollfd begun{writing, POLLIN, 0};
  if (poll(&begun, 1, kChildWritingMs) > 0 && (begun.revents & POLLIN) != 0) {
    const timespec in_write{0, kChildInWriteNs};
    nanosleep(&in_write, nullptr);
  }
  close(writing);
  writing = -1;
  errno = saved_errno;
}

BoundedWrite WriteFromHandler(RestoreChild& child, int fd, std::string_view bytes,
                              HandlerText kind) {
  if (child.pipe >= 0) {
    SendOn(child, fd, bytes, kind);
    return BoundedWrite::kDone;
  }
  const BoundedWrite outcome = WriteWithin(fd, bytes, kHandlerWriteMs);
  if (outcome == BoundedWrite::kTimedOut && HandOn(child, fd, bytes, kind)) {
    return BoundedWrite::kDone;
  }
  return outcome;
}

}  // namespace dampplot
