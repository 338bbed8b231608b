#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dampplot {
namespace {

std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : "write failed";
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

}  // namespace

std::string WriteFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  if (path == "-") {
    int error = 0;
    if (!WriteAndFlush(stdout, write, error)) return "standard output: " + Reason(error);
    return {};
  }

  // The temporary file lies in the same directory, so the rename cannot cross file systems.
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = directory + "." + name + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return path + ": " + Reason(errno);

  // mkstemp creates the file for its owner only; the finished file gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  int error = 0;
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  if (!ok) error = errno;

  std::FILE* stream = ok ? fdopen(fd, "wb") : nullptr;
  if (ok && stream == nullptr) {
    error = errno;
    ok = false;
  }
  if (stream == nullptr) {
    close(fd);
  } else {
    ok = WriteAndFlush(stream, write, error) && ok;
    if (std::fclose(stream) != 0 && ok) {
      error = errno;
      ok = false;
    }
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return path + ": " + Reason(error);
  }
  return {};
}

}  // namespace dampplot
