#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/shown_text.h"
#include "tools/removed_on_signal.h"

namespace dampplot {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's symbolic links
constexpr int kNoReason = -1;  // a failure that left no errno

std::string Reason(int error) {
  return error > 0 ? std::strerror(error) : "write failed";
}

// Writes and flushes; the errno of the first failure, or 0 with `ok` set.
bool WriteAndFlush(std::FILE* stream, const std::function<bool(std::FILE*)>& write, int& error) {
  errno = 0;
  bool ok = write(stream);
  if (!ok) error = errno;
  if (std::fflush(stream) != 0 || std::ferror(stream)) {
    if (ok) error = errno;
    ok = false;
  }
  return ok;
}

// Writes through a stream on `fd` and closes it; 0, or the errno of the first failure (or
// kNoReason).
int WriteDescriptor(int fd, const std::function<bool(std::FILE*)>& write) {
  std::FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    return error;
  }
  int error = 0;
  bool ok = WriteAndFlush(stream, write, error);
  if (std::fclose(stream) != 0 && ok) {
    error = errno;
    ok = false;
  }
  return ok ? 0 : (error != 0 ? error : kNoReason);
}

// `path` with its last component's symbolic links followed, as far as they lead (the last one
// may name nothing yet); 0, or the errno that stopped it.
int FollowLinks(std::string& path) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;
    const std::string next(target.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (next.starts_with('/') || slash == std::string::npos) {
      path = next;
    } else {
      path.replace(slash + 1, std::string::npos, next);
    }
  }
  return ELOOP;
}

// A new file in `directory` for the temporary copy: "." and as much of `name` as fits in a
// name, then six random letters. Its descriptor, or -1 with errno set.
int CreateTemporary(int directory, const std::string& name, std::string& temporary) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kRandom = 6;
  const std::size_t kept = std::min(name.size(), std::size_t{NAME_MAX} - kRandom - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::array<unsigned char, kRandom> noise{};
    if (getrandom(noise.data(), noise.size(), 0) != static_cast<ssize_t>(noise.size())) return -1;
    temporary = "." + name.substr(0, kept) + ".";
    for (const unsigned char n : noise) temporary += kLetters[n % kLetters.size()];
    const int fd =
        openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the regular file `name` in `directory` through a temporary file renamed over it, with
// `mode` as its permission bits; 0, or the errno of the first failure.
int WriteReplacing(int directory, const std::string& name, mode_t mode,
                   const std::function<bool(std::FILE*)>& write) {
  std::string temporary;
  std::optional<RemovedOnSignal> removal;
  int fd = -1;
  {
    const SignalsHeld held;
    fd = CreateTemporary(directory, name, temporary);
    if (fd < 0) return errno;
    removal.emplace(directory, temporary.c_str());
  }
  int error = fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) {
    error = WriteDescriptor(fd, write);
  } else {
    close(fd);
  }
  const SignalsHeld held;
  if (error == 0 && renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) unlinkat(directory, temporary.c_str(), 0);
  removal.reset();
  return error;
}

// 0, or the errno of the first failure.
int WriteToPath(std::string path, const std::function<bool(std::FILE*)>& write) {
  // A name that ends in "/" can only be a directory, which is never written.
  if (path.back() == '/') {
    struct stat info {};
    return stat(path.c_str(), &info) != 0 && errno != ENOENT ? errno : EISDIR;
  }
  // What the path leads to, links followed by the system (some, as those of /proc, lead to no
  // path).
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && S_ISDIR(info.st_mode)) return EISDIR;
  if (exists && !S_ISREG(info.st_mode)) {
    // Not a file to replace: a device, a FIFO or a terminal takes the bytes as they come.
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? errno : WriteDescriptor(fd, write);
  }
  // A file is replaced where it lies, not the link to it.
  if (const int error = FollowLinks(path); error != 0) return error;

  const mode_t mask = umask(0);
  umask(mask);
  const mode_t mode = exists ? info.st_mode & 07777 : 0666 & ~mask;

  // The temporary file lies in the same directory, so the rename cannot cross file systems; both
  // are named from the directory's descriptor, so neither path can grow too long.
  const std::size_t slash = path.rfind('/');
  const std::string directory_path =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int directory = open(directory_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return errno;
  const int error = WriteReplacing(directory, name, mode, write);
  close(directory);
  return error;
}

}  // namespace

bool IsTerminal(const std::string& path) {
  if (path == "-") return isatty(STDOUT_FILENO) != 0;
  // Only a character device can be one; opened to ask, and never made the controlling terminal.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = isatty(fd) != 0;
  close(fd);
  return terminal;
}

std::string WriteFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  if (path == "-") {
    int error = 0;
    if (!WriteAndFlush(stdout, write, error)) return "standard output: " + Reason(error);
    return {};
  }
  const int error = path.empty() ? ENOENT : WriteToPath(path, write);
  return error == 0 ? std::string() : Shown(path) + ": " + Reason(error);
}

}  // namespace dampplot
