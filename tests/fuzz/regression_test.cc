// Every committed fuzzer input, the seed corpus and each input that ever made
// the reader crash or hang, read again as the fuzzer reads it. A file's name
// ends in "-" and the code it must end with: an error code, or the exit status
// that the stand-in interpreter's answer (the program text) converts to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "build_config.h"
#include "tests/fuzz/packed_file_reader.h"

namespace {

namespace fs = std::filesystem;

// The committed files were made with the default scramble settings; a build
// with others reads their containers differently (as damaged).
constexpr bool kDefaultScrambleSettings = kKeyConstant == 0x5C41A7E3u && kInitialChainByte == 0xA5;

std::vector<std::string> CommittedInputs() {
  std::vector<std::string> paths;
  for (const char* directory : {"corpus", "regressions"}) {
    fs::path dir = fs::path(SCRIPACK_FUZZ_DIR) / directory;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      bool hidden = entry.path().filename().string()[0] == '.';
      if (entry.is_regular_file() && !hidden) paths.push_back(entry.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

int ExpectedCode(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return std::stoi(name.substr(name.rfind('-') + 1));
}

class FuzzRegressionTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegressionTest, EndsWithItsCode) {
  ReadOutcome outcome = ReadPackedFile(GetParam().c_str());
  if (kDefaultScrambleSettings) {
    EXPECT_EQ(outcome.code, ExpectedCode(GetParam())) << outcome.message;
  }
  if (outcome.fatal) {
    EXPECT_GE(outcome.code, 1000);
    EXPECT_LE(outcome.code, 1021);
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
  fs::path path(info.param);
  std::string name = path.parent_path().filename().string() + "_" + path.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// The fuzzer reads millions of files in one process: the streams the runtime
// leaves open on its error paths must be closed after each.
TEST(FuzzReaderTest, LeavesNoStreamOpen) {
  std::vector<std::string> inputs = CommittedInputs();
  ASSERT_FALSE(inputs.empty());
  int before = OpenDescriptors();
  for (const std::string& path : inputs) ReadPackedFile(path.c_str());
  EXPECT_EQ(OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Committed, FuzzRegressionTest, ::testing::ValuesIn(CommittedInputs()),
                         CaseName);

}  // namespace
