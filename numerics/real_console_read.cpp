// ReadReal on the console's buffered input: the same token and syntax as on a plain string.
#include <string>

#include "numerics/real_text.h"
#include "numerics/real_token.h"
#include "platform/console.h"

namespace dampplot {

Real ReadReal(Console& console) {
  if (console.IoError() != 0) return Real();
  int next = console.PeekInputChar();
  while (IsSkippedBeforeNumber(next)) {
    console.NextInputChar();
    next = console.PeekInputChar();
  }
  std::string token;
  while (token.size() < kMaxNumberChars) {
    next = console.PeekInputChar();
    if (IsNumberDelimiter(next)) break;
    token.push_back(static_cast<char>(next));
    console.NextInputChar();
  }
  const auto value = ParseRealToken(token);
  if (value) return *value;
  if (console.IoError() == 0) console.SetIoError(kInvalidNumericFormat);
  return Real();
}

}  // namespace dampplot
