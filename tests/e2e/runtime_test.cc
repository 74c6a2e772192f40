// The real runtime binary, started as users and packed files start it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/program_path.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  // Writes an executable packed image of `program` into dir_ and returns its full path, which
  // callers pass to the runtime.
  std::string Pack(const std::string& name, const std::string& program) {
    std::string path = dir_.File(name);
    WriteFile(path, SerializePackedImage(MakePackedImage(program, 0x0BADC0DE)), 0755);
    return path;
  }

  // The directory as the runtime names it: links in $TMPDIR resolved.
  std::string RealDir() { return ResolveProgramPath(dir_.path(), "/", nullptr); }

  TempDir dir_;
};

TEST_F(RuntimeTest, WithoutAProgramEndsWith1001) {
  // Started with no program path at all; the expected report is given exactly as it is printed.
  ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH}});
  // 1001 & 0xFF is 233, the low byte the parent sees.
  EXPECT_EQ(run.exit_code, 1001 & 0xFF);
  EXPECT_EQ(run.err, "SCRIPACK(1001): DosGetInfoBlocks() failed, Rc=87\a\n");
}

TEST_F(RuntimeTest, ArgumentsArriveJoinedByBlanksByteForByte) {
  std::string tool = Pack("tool", "parse arg a; say '<' || a || '>'; return 7");
  ProcessResult run = RunProcess(
      {{SCRIPACK_RUN_PATH, tool, " lead", "two  blanks", "", "'q' \"d\"", "$HOME", "a\\b", "x\ny", ""}});
  EXPECT_EQ(run.out, "< lead two  blanks  'q' \"d\" $HOME a\\b x\ny >\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 7);
}

TEST_F(RuntimeTest, ProgramNameIsTheResolvedFullPath) {
  Pack("tool", "parse source . . name; say name; return 0");
  // The alias is a relative symlink; starting through it must still name the resolved "tool".
  symlink("tool", dir_.File("alias").c_str());
  std::string expected = RealDir() + "/tool\n";
  for (const char* started_as : {"./tool", "./alias", "tool"}) {
    SCOPED_TRACE(started_as);
    Command command{{SCRIPACK_RUN_PATH, started_as}};
    command.working_directory = dir_.path();
    EXPECT_EQ(RunProcess(command).out, expected);
  }
}

TEST_F(RuntimeTest, BareNameNotInTheWorkingDirectoryIsFoundOnPath) {
  Pack("tool", "parse source . . name; say name; return 0");
  mkdir(dir_.File("elsewhere").c_str(), 0755);
  Command command{{SCRIPACK_RUN_PATH, "tool"}};
  command.working_directory = dir_.File("elsewhere");
  // dir_ is last on PATH, and the working directory does not hold "tool", so the name can only be
  // found by searching PATH.
  command.extra_environment = {"PATH=/usr/bin:/bin:" + dir_.path()};
  EXPECT_EQ(RunProcess(command).out, RealDir() + "/tool\n");
}

TEST_F(RuntimeTest, MissingProgramEndsWith1005NamingTheAbsolutePath) {
  Command command{{SCRIPACK_RUN_PATH, "missing-tool", "x"}};
  command.working_directory = dir_.path();
  // PATH points nowhere, so the lookup fails, and the report still makes the bare name absolute
  // against the working directory.
  command.extra_environment = {"PATH=/nonexistent"};
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.exit_code, 1005 & 0xFF);
  EXPECT_EQ(run.err, "SCRIPACK(1005): Can't open \"" + RealDir() + "/missing-tool\"\a\n");
}

TEST_F(RuntimeTest, RunsWithAnEmptyEnvironment) {
  std::string tool = Pack("tool", "return 3");
  Command command{{SCRIPACK_RUN_PATH, tool}};
  // The child gets no environment at all, not even PATH or HOME.
  command.inherit_environment = false;
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 3);
}

}  // namespace
