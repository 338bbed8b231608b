// ReadReal on the console's buffered input.
#include "driver/real_console_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_stop.h"
#include "platform/console/console.h"
#include "platform/console/memory_console_io.h"
#include "tests/support/real_test_support.h"

namespace dampplot {
namespace {

using testing::Exactly;
using testing::Show;

struct ConsoleFixture {
  explicit ConsoleFixture(std::string input,
                          MemoryConsoleIo::InputKind kind = MemoryConsoleIo::InputKind::kPiped)
      : io(std::move(input), kind), console(io) {}
  MemoryConsoleIo io;
  Console console;
};

struct Case {
  const char* input;
  std::vector<double> values;  // read one after the other
  int io_error;                // pending after the last read
  int next_char;               // what the last read left unread
};

TEST(ReadRealConsole, ReadsAcrossLinesAndLeavesTheRest) {
  const std::vector<Case> cases = {
      {"  -5\n", {-5}, 0, '\n'},
      {"\n\n   \n 12.5\n", {12.5}, 0, '\n'},  // empty lines wait for the next one
      {"5 x\n", {5}, 0, ' '},
      {"1 2\n", {1, 2}, 0, '\n'},
      {"1\n2\n", {1, 2}, 0, '\n'},
      {"1e$A\n", {1e10}, 0, '\n'},
      {"1,5 7\n", {0}, 106, kEndOfInputChar},  // pending: the console reads nothing more
      {"+\n", {0}, 106, kEndOfInputChar},
      {"1e39\n", {0}, 106, kEndOfInputChar},
      {"", {0}, 106, kEndOfInputChar},  // input ended: the console's own error
      {"\n\n", {0}, 106, kEndOfInputChar},
  };
  for (const auto& c : cases) {
    ConsoleFixture f(c.input);
    for (double expected : c.values) {
      EXPECT_EQ(Show(ReadReal(f.console)), Show(Exactly(expected))) << c.input;
    }
    EXPECT_EQ(f.console.io_error.Code(), c.io_error) << c.input;
    EXPECT_EQ(f.console.lines.PeekInputChar(), c.next_char) << c.input;
  }
}

TEST(ReadRealConsole, SixtyFourCharactersAtMostThenTheRest) {
  ConsoleFixture f(std::string(64, '0') + "5\n");
  EXPECT_TRUE(ReadReal(f.console).IsZero());
  EXPECT_EQ(f.console.lines.PeekInputChar(), '5');
  EXPECT_EQ(Show(ReadReal(f.console)), Show(Exactly(5)));
  EXPECT_EQ(f.console.io_error.Code(), 0);
}

TEST(ReadRealConsole, FailureStaysPendingUntilCheckIo) {
  ConsoleFixture f("1.5x\n3\n");
  EXPECT_TRUE(ReadReal(f.console).IsZero());
  EXPECT_EQ(f.console.io_error.Code(), 106);
  // Nothing more is read while the error is pending.
  EXPECT_TRUE(ReadReal(f.console).IsZero());
  try {
    f.console.CheckIo();
    ADD_FAILURE() << "CheckIo did not stop";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Code(), 106);
  }
}

TEST(ReadRealConsole, TypedLine) {
  ConsoleFixture f("-2.5\r", MemoryConsoleIo::InputKind::kTyped);
  EXPECT_EQ(Show(ReadReal(f.console)), Show(Exactly(-2.5)));
  EXPECT_EQ(f.console.io_error.Code(), 0);
}

}  // namespace
}  // namespace dampplot
