// Writing a file whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace dampplot {

// Calls `write` on a stream for `path` and returns an empty text, or the reason it failed. "-" is
// standard output. A file is written into a temporary file beside it and renamed over `path`
// only once it is complete, so a failure leaves neither a partial file nor the temporary one.
// `write` returns false when it could not write everything.
std::string WriteFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace dampplot
