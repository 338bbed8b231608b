// ReadReal on the console's buffered input: the same token and syntax as on a plain string.
#include "driver/real_console_read.h"

#include "numerics/real_text.h"
#include "numerics/real_token.h"
#include "platform/console/console.h"

namespace dampplot {
namespace {

struct ConsoleSource {
  Console& console;
  int Peek() const { return console.PeekInputChar(); }
  void Next() const { console.NextInputChar(); }
};

}  // namespace

Real ReadReal(Console& console) {
  if (console.IoError() != 0) return Real();
  ConsoleSource source{console};
  const auto value = ParseRealToken(CollectNumberToken(source));
  if (value) return *value;
  if (console.IoError() == 0) console.SetIoError(kInvalidNumericFormat);
  return Real();
}

}  // namespace dampplot
