// ReadReal on the console's buffered input: the same token and syntax as on a plain string.
#include "driver/real_console_read.h"

#include <string>

#include "base/run_stop.h"
#include "driver/run_error_reasons.h"
#include "numerics/real_text.h"
#include "numerics/real_token.h"
#include "platform/console/console.h"

namespace dampplot {
namespace {

struct ConsoleSource {
  static constexpr int kEndOfInput = kEndOfInputChar;  // what the console gives once input ended
  Console& console;
  int Peek() const { return console.lines.PeekInputChar(); }
  void Next() const { console.lines.NextInputChar(); }
};

}  // namespace

Real ReadReal(Console& console) {
  if (console.io_error.Code() != 0) return Real();
  ConsoleSource source{console};
  const std::string token = CollectNumberToken(source);
  const TokenValue read = ReadRealToken(token);
  if (read.fault == RealTextFault::kNone) return read.value;
  if (console.io_error.Code() == 0)
    console.io_error.Set(kInvalidNumericFormat, NotANumberReason(token, read.fault));
  return Real();
}

}  // namespace dampplot
