// Writing a file whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace dampplot {

// Calls `write` on a stream for `path` and returns an empty text, or the reason it failed. "-" is
// standard output. A symbolic link is followed: what it leads to is what gets written. A regular
// file (or a new one) is written into a temporary file beside it and renamed over it only once it
// is complete, so a failure leaves neither a partial file nor the temporary one (nor does a
// signal that ends the process meanwhile, SIGKILL apart), and a file that was there keeps its
// permission bits. Anything else (a device, a FIFO, a terminal) is opened and
// written in place, as a shell's redirection does. `write` returns false when it could not write
// everything.
std::string WriteFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& write);

// Whether `path` ("-" for standard output) leads to a terminal, by whatever name it is given
// (/dev/tty, /dev/stdout, /proc/self/fd/1, the terminal's own, a link to one).
bool IsTerminal(const std::string& path);

}  // namespace dampplot
