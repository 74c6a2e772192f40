/*
 * Checks how a program name is turned into an absolute path with links resolved. Names containing
 * a slash are taken against the working directory. Bare names try the working directory first,
 * then each search-path entry. Names that resolve nowhere are still made absolute. The fixture
 * builds bin/tool, work/local and a work/link symlink in a temporary directory, and every lookup
 * runs from work.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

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
    // The temporary directory itself is resolved so that expectations compare against its
    // link-free form. Results for files that exist are built from real_, not from dir_.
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
  // The symlink is followed to its target, so the result names bin/tool, not work/link.
  EXPECT_EQ(Resolve("./link", nullptr), real_ + "/bin/tool");
}

TEST_F(ProgramPathTest, BareNamePrefersTheWorkingDirectoryThenSearchesPath) {
  std::string search = "/nonexistent:" + dir_.File("bin");
  // local exists in the working directory, so the search path is never consulted. tool is not
  // there, so the missing /nonexistent entry is passed over and bin is used.
  EXPECT_EQ(Resolve("local", search.c_str()), real_ + "/work/local");
  EXPECT_EQ(Resolve("tool", search.c_str()), real_ + "/bin/tool");
}

TEST_F(ProgramPathTest, UnresolvableNameIsMadeAbsoluteAgainstTheWorkingDirectory) {
  // These names are not link-resolved, so the expectation is built from dir_.File("work") rather
  // than real_. An absolute name is returned unchanged.
  EXPECT_EQ(Resolve("missing", "/nonexistent"), dir_.File("work") + "/missing");
  EXPECT_EQ(Resolve("sub/missing", nullptr), dir_.File("work") + "/sub/missing");
  EXPECT_EQ(Resolve("/abs/missing", nullptr), "/abs/missing");
}

// What a shell recorded in `$_` counts only when it is an absolute path to a
// regular file of the bare name it handed over.
TEST_F(ProgramPathTest, ABareNameIsTheFileTheShellRecordedForIt) {
  mkdir(dir_.File("work/tool").c_str(), 0755);
  struct Case {
    std::string program;
    std::optional<std::string> recorded;
    std::string started;
  };
  const std::string tool = dir_.File("bin/tool");
  const Case cases[] = {
      {"tool", tool, tool},
      {"tool", std::nullopt, "tool"},
      {"./tool", tool, "./tool"},                       // a path is taken as given
      {"tool", "/usr/bin/dash", "tool"},                // the shell itself
      {"tool", "bin/tool", "tool"},                     // not absolute
      {"tool", "", "tool"},
      {"ool", tool, "ool"},                             // only a part of the last name
      {"tool", dir_.File("work/tool"), "tool"},         // a directory
      {"tool", dir_.File("missing/tool"), "tool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " / " + c.recorded.value_or("(none)"));
    // An absent optional becomes a null pointer, standing for a shell that recorded nothing.
    const char* recorded = c.recorded ? c.recorded->c_str() : nullptr;
    EXPECT_EQ(StartedProgram(c.program, recorded), c.started);
  }
}

}  // namespace
