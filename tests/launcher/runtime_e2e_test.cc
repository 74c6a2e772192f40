// The real runtime binary, started as users and packed files start it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "launcher/runtime_options.h"
#include "platform/program_path.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"
#include "tests/support/scripack_command.h"

namespace {

// Each test packs into its own temp directory and starts the real runtime binary at
// SCRIPACK_RUN_PATH.
class RuntimeTest : public ::testing::Test {
 protected:
  // Only writes the executable file and returns its path, since the real runtime is given the file
  // on its command line.
  std::string Pack(const std::string& name, const std::string& program) {
    std::string path = dir_.File(name);
    WriteFile(path, SerializePackedImage(MakePackedImage(program, 0x0BADC0DE)), 0755);
    return path;
  }

  // The directory as the runtime names it: links in $TMPDIR resolved.
  std::string RealDir() { return ResolveProgramPath(dir_.path(), "/", nullptr); }

  TempDir dir_;
};

// Started with no file argument, the runtime gives the same 1001 message, with Rc=87, as a refused
// information query.
TEST_F(RuntimeTest, WithoutAProgramEndsWith1001) {
  ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH}});
  EXPECT_EQ(run.exit_code, 1001 & 0xFF);
  EXPECT_EQ(run.err, "SCRIPACK(1001): DosGetInfoBlocks() failed, Rc=87\a\n");
}

// Alone, --help and --version are answered by the runtime itself; with
// anything after them they are a file name like any other.
TEST_F(RuntimeTest, AnswersALoneHelpOrVersion) {
  // scripack's output must start with "scripack ". substr(9) drops those 9 characters, so the
  // runtime's answer must be the same version text behind "scripack-run ".
  ProcessResult scripack_version = RunScripack({"--version"}, dir_.path());
  ASSERT_EQ(scripack_version.out.rfind("scripack ", 0), 0u);
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int exit_code;
  };
  // With a second argument, --help and --version are just file names: each is made absolute
  // against the working directory, and PATH=/nonexistent keeps any search from finding one, so the
  // result is 1005.
  const Case cases[] = {
      {{"--help"}, kRuntimeUsage, "", 0},
      {{"--version"}, "scripack-run " + scripack_version.out.substr(9), "", 0},
      {{"--help", "x"}, "", "SCRIPACK(1005): Can't open \"" + RealDir() + "/--help\"\a\n",
       1005 & 0xFF},
      {{"--version", "--help"}, "",
       "SCRIPACK(1005): Can't open \"" + RealDir() + "/--version\"\a\n", 1005 & 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    Command command{{SCRIPACK_RUN_PATH}};
    command.argv.insert(command.argv.end(), c.arguments.begin(), c.arguments.end());
    command.working_directory = dir_.path();
    command.extra_environment = {"PATH=/nonexistent"};
    ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, c.exit_code);
  }
}

// In a chroot or sandbox without /proc the runtime still finds its file and
// arguments: it takes them from the process's start-up, not from /proc.
TEST_F(RuntimeTest, RunsWhereThereIsNoProc) {
  // Skipped unless root, since unshare -m needs it.
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc needs a mount namespace (root)";
#ifdef SCRIPACK_SANITIZED
  GTEST_SKIP() << "the sanitizers' own run time reads /proc";
#endif
  std::string tool = Pack("tool", "parse arg a; parse source . . n; say '<'a'>' n; return 7");
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int exit_code;
  };
  // "x " and " y" are joined by one blank into "x   y" with three blanks. A bare "tool" is found
  // in the working directory. With no arguments there is no program, which gives 1001.
  const Case cases[] = {
      {{"./tool", "x ", " y"}, "<x   y> " + RealDir() + "/tool\n", 7},
      {{"tool"}, "<> " + RealDir() + "/tool\n", 7},
      {{}, "", 1001 & 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // In a new mount namespace an empty tmpfs hides /proc, and "test ! -e /proc/self" makes sure
    // it is gone before exec. "sh" fills $0, so "$@" is the runtime followed by the case's
    // arguments.
    Command command{{"unshare", "-m", "sh", "-c",
                     "mount -t tmpfs none /proc && test ! -e /proc/self && exec \"$@\"", "sh",
                     SCRIPACK_RUN_PATH}};
    command.argv.insert(command.argv.end(), c.arguments.begin(), c.arguments.end());
    command.working_directory = dir_.path();
    ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  }
}

// Arguments are joined by exactly one blank each, so the empty argument leaves two adjacent blanks
// after "two  blanks" and the trailing empty one leaves a blank before ">".
TEST_F(RuntimeTest, ArgumentsArriveJoinedByBlanksByteForByte) {
  std::string tool = Pack("tool", "parse arg a; say '<' || a || '>'; return 7");
  ProcessResult run = RunProcess(
      {{SCRIPACK_RUN_PATH, tool, " lead", "two  blanks", "", "'q' \"d\"", "$HOME", "a\\b", "x\ny", ""}});
  EXPECT_EQ(run.out, "< lead two  blanks  'q' \"d\" $HOME a\\b x\ny >\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 7);
}

// A relative path, a symbolic link to the file, and a bare name all come out as the same resolved
// full path.
TEST_F(RuntimeTest, ProgramNameIsTheResolvedFullPath) {
  Pack("tool", "parse source . . name; say name; return 0");
  symlink("tool", dir_.File("alias").c_str());
  std::string expected = RealDir() + "/tool\n";
  for (const char* started_as : {"./tool", "./alias", "tool"}) {
    SCOPED_TRACE(started_as);
    Command command{{SCRIPACK_RUN_PATH, started_as}};
    command.working_directory = dir_.path();
    EXPECT_EQ(RunProcess(command).out, expected);
  }
}

// A bare name missing from the working directory is searched for along PATH in order: the empty
// directory is passed over and the tool is found in the second entry.
TEST_F(RuntimeTest, BareNameNotInTheWorkingDirectoryIsFoundOnPath) {
  Pack("tool", "parse source . . name; say name; return 0");
  mkdir(dir_.File("elsewhere").c_str(), 0755);
  Command command{{SCRIPACK_RUN_PATH, "tool"}};
  command.working_directory = dir_.File("elsewhere");
  // Directories of the test's own: one without the tool, then its own.
  mkdir(dir_.File("empty").c_str(), 0755);
  command.extra_environment = {"PATH=" + dir_.File("empty") + ":" + dir_.path()};
  EXPECT_EQ(RunProcess(command).out, RealDir() + "/tool\n");
}

// The missing name is made absolute against the working directory, and the extra argument "x" does
// not appear in the message.
TEST_F(RuntimeTest, MissingProgramEndsWith1005NamingTheAbsolutePath) {
  Command command{{SCRIPACK_RUN_PATH, "missing-tool", "x"}};
  command.working_directory = dir_.path();
  command.extra_environment = {"PATH=/nonexistent"};
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.exit_code, 1005 & 0xFF);
  EXPECT_EQ(run.err, "SCRIPACK(1005): Can't open \"" + RealDir() + "/missing-tool\"\a\n");
}

// With no environment at all, not even PATH, an absolute file path still runs and its result comes
// back as the exit status.
TEST_F(RuntimeTest, RunsWithAnEmptyEnvironment) {
  std::string tool = Pack("tool", "return 3");
  Command command{{SCRIPACK_RUN_PATH, tool}};
  command.inherit_environment = false;
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 3);
}

}  // namespace
