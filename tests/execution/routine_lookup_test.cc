// How a call finds its routine: bundled names, files on disk in the
// interpreter's order, and the result of a command run in a routine's place.
#include <gtest/gtest.h>

#include <cstdlib>

#include "container/rexx_code.h"
#include "execution/bundled_routine.h"
#include "execution/host_command.h"
#include "execution/routine_file.h"
#include "tests/support/child_process.h"

namespace {

TEST(RoutineNameTest, IsTheBaseNameWithoutExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"checkargs.rexx", "checkargs"}, {"lib/Report.cmd", "Report"},
      {"/a.b/plain", "plain"},         {"two.dots.rx", "two.dots"},
      {".hidden", ".hidden"},          {"dir/.hidden.rexx", ".hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(RoutineName(c.first), c.second);
  }
}

TEST(RoutineNameTest, BundledNamesMatchIgnoringCaseOnly) {
  std::vector<BundledRoutine> routines = {{"checkArgs", kCodeFormSource, nullptr, 0},
                                          {"report", kCodeFormSource, nullptr, 0}};
  EXPECT_EQ(FindBundledRoutine(routines, "CHECKARGS"), &routines[0]);
  EXPECT_EQ(FindBundledRoutine(routines, "checkargs"), &routines[0]);
  EXPECT_EQ(FindBundledRoutine(routines, "Report"), &routines[1]);
  EXPECT_EQ(FindBundledRoutine(routines, "report.rexx"), nullptr);
  EXPECT_EQ(FindBundledRoutine(routines, "repor"), nullptr);
}

TEST(DefaultEnvironmentNameTest, IsTheLastComponentsExtension) {
  EXPECT_EQ(DefaultEnvironmentName("checkargs"), "");
  EXPECT_EQ(DefaultEnvironmentName("/lib/CHECKARGS.rexx"), "rexx");
  EXPECT_EQ(DefaultEnvironmentName("/a.dir/PLAIN"), "");
  EXPECT_EQ(DefaultEnvironmentName("/x/A.b.CMD"), "CMD");
}

// Each file found with REGINA_MACROS and PATH set to directories of a tree.
class RoutineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"m1/BOTH", "m1/BOTH.rexx", "m1/SUFFIXES.cmd", "m1/SUFFIXES.rx",
                             "m2/SUFFIXES.rexx", "m2/LATER.rex", "m2/LATER.cmd", "p1/BARE",
                             "p1/ONPATH.rx", "p1/LATER.rexx", "rel/LOCAL.rexx"}) {
      std::string path = dir_.File(file);
      std::string parent = path.substr(0, path.rfind('/'));
      RunProcess({{"mkdir", "-p", parent}});
      WriteFile(path, "return 0\n");
    }
    saved_path_ = std::getenv("PATH");
    setenv("REGINA_MACROS", (dir_.File("m1") + "::" + dir_.File("m2")).c_str(), 1);
    setenv("PATH", dir_.File("p1").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("REGINA_MACROS");
    setenv("PATH", saved_path_.c_str(), 1);
  }

  TempDir dir_;
  std::string saved_path_;
};

TEST_F(RoutineFileTest, FollowsTheInterpretersOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"BOTH", "m1/BOTH"},               // bare before suffixes
      {"SUFFIXES", "m1/SUFFIXES.cmd"},   // the first directory with any candidate wins
      {"LATER", "m2/LATER.rex"},         // .rex before .cmd; every macro directory before PATH
      {"ONPATH", "p1/ONPATH.rx"},
      {"BARE", ""},                      // a bare name on PATH is a command
      {"both", ""},                      // the name as spelled
      {"NOWHERE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(FindRoutineFile(c.first), c.second.empty() ? "" : dir_.File(c.second));
  }
}

TEST_F(RoutineFileTest, ANameWithASlashIsAPath) {
  EXPECT_EQ(FindRoutineFile(dir_.File("rel/LOCAL")), dir_.File("rel/LOCAL.rexx"));
  EXPECT_EQ(FindRoutineFile(dir_.File("m1/BOTH.rexx")), dir_.File("m1/BOTH.rexx"));
  EXPECT_EQ(FindRoutineFile("LOCAL"), "");  // never the current directory's
}

TEST(CommandOutputAsResultTest, JoinsLinesByBlanksAndDropsTrailingBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"out\n", "out"},
      {"a\nb\n", "a b"},
      {"a\n\nb\n", "a  b"},
      {"\na\rb", " a b"},
      {"a\r\nb", "a b"},
      {"a\r\rb", "a  b"},
      {"a\n\n\n", "a"},
      {" a \n", " a"},
      {"a\t\n", "a\t"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(CommandOutputAsResult(c.first), c.second);
  }
}

TEST(HostCommandTest, RcIsTheStatusOrMinusTheSignal) {
  std::string output;
  EXPECT_EQ(RunHostCommandForOutput("printf 'x y'; exit 3", &output), 3);
  EXPECT_EQ(output, "x y");
  EXPECT_EQ(RunHostCommand("kill -9 $$"), -9);
  EXPECT_EQ(RunHostCommand("true"), 0);
}

}  // namespace
