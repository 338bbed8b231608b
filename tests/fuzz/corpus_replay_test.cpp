// Every stored fuzz input, run through the same invariant checks as the fuzzers, in the normal
// and the sanitizer builds: the seeds and every input that once broke an invariant stay passing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/invariants.h"

namespace dampplot::fuzz {
namespace {

struct Target {
  const char* name;  // corpus/<name>/
  std::string (*check)(std::string_view);
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryStoredInputHoldsTheInvariants) {
  const std::filesystem::path dir =
      std::filesystem::path(DAMPPLOT_TEST_DATA) / "corpus" / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty()) << "no seeds in " << dir;
  for (const auto& file : files) {
    EXPECT_EQ(GetParam().check(ReadFile(file)), "") << file.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay,
                         ::testing::Values(Target{"real_text", CheckReadRealText},
                                           Target{"line_editor", CheckLineEditor},
                                           Target{"whole_run", CheckWholeRun}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace dampplot::fuzz
