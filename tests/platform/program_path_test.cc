#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_path.h"
#include "tests/support/child_process.h"

namespace {

class ProgramPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.File("bin").c_str(), 0755);
    mkdir(dir_.File("work").c_str(), 0755);
    WriteFile(dir_.File("bin/tool"), "x", 0755);
    WriteFile(dir_.File("work/local"), "x", 0755);
    symlink("../bin/tool", dir_.File("work/link").c_str());
    real_ = ResolveProgramPath(dir_.path(), "/", nullptr);  // $TMPDIR may be a link
  }

  std::string Resolve(const std::string& program, const char* path) {
    return ResolveProgramPath(program, dir_.File("work"), path);
  }

  TempDir dir_;
  std::string real_;
};

TEST_F(ProgramPathTest, ResolvesRelativeAbsoluteAndLinkedNames) {
  EXPECT_EQ(Resolve("./local", nullptr), real_ + "/work/local");
  EXPECT_EQ(Resolve("../bin/tool", nullptr), real_ + "/bin/tool");
  EXPECT_EQ(Resolve(dir_.File("bin/tool"), nullptr), real_ + "/bin/tool");
  EXPECT_EQ(Resolve("./link", nullptr), real_ + "/bin/tool");
}

TEST_F(ProgramPathTest, BareNamePrefersTheWorkingDirectoryThenSearchesPath) {
  std::string search = "/nonexistent:" + dir_.File("bin");
  EXPECT_EQ(Resolve("local", search.c_str()), real_ + "/work/local");
  EXPECT_EQ(Resolve("tool", search.c_str()), real_ + "/bin/tool");
}

TEST_F(ProgramPathTest, UnresolvableNameIsMadeAbsoluteAgainstTheWorkingDirectory) {
  EXPECT_EQ(Resolve("missing", "/nonexistent"), dir_.File("work") + "/missing");
  EXPECT_EQ(Resolve("sub/missing", nullptr), dir_.File("work") + "/sub/missing");
  EXPECT_EQ(Resolve("/abs/missing", nullptr), "/abs/missing");
}

}  // namespace
