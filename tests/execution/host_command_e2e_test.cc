// A packed program behaves like the same program run with `rexx`: it starts
// in the SYSTEM environment, its host commands reach the shell and share the
// runtime's standard streams and environment.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

// One scenario, run once as a packed image and once under the interpreter's own command: `input`
// is fed to standard input, and `out` and `exit_code` are the fixed expectations that the packed
// run must meet before it is compared with the reference run.
struct HostCase {
  const char* name;
  std::string program;
  std::string input;
  std::string out;
  int exit_code;
};

class HostCommandTest : public ::testing::Test {
 protected:
  // Each call rewrites the same "tool" file, so a loop over cases replaces the previous case's
  // image. Mode 0755 lets the runtime open and run it.
  Command PackedCommand(const std::string& program) {
    std::string path = dir_.File("tool");
    WriteFile(path, SerializePackedImage(MakePackedImage(program, 0xC0FFEE)), 0755);
    Command command{{SCRIPACK_RUN_PATH, path}};
    // The temporary directory is the working directory for both commands, so relative paths and
    // shell commands resolve alike in the packed and reference runs.
    command.working_directory = dir_.path();
    return command;
  }

  // The same program through the interpreter's own command.
  Command RexxCommand(const std::string& program) {
    // The script is given as "./tool.rexx", which is relative to the working directory set just
    // below.
    WriteFile(dir_.File("tool.rexx"), program);
    Command command{{REGINA_REXX_PATH, "./tool.rexx"}};
    command.working_directory = dir_.path();
    return command;
  }

  // Both commands and the test bodies write into this directory, which is also the working
  // directory of every run.
  TempDir dir_;
};

TEST_F(HostCommandTest, BehavesAsUnderRexx) {
  const HostCase cases[] = {
      {"starts in SYSTEM", "say address(); return 0", "", "SYSTEM\n", 0},
      {"plain commands reach the shell",
       "say 'before'; 'echo hi | tr a-z A-Z'; say rc; say 'after'; return 0", "",
       "before\nHI\n0\nafter\n", 0},
      {"failing command sets RC to its status",
       "'exit 3'; say rc; 'false'; say rc; 'no-such-command-here 2>/dev/null'; return rc", "",
       "3\n1\n", 127},
      {"parse pull reads standard input",
       "parse pull a; parse pull b; say '<' || a || '>' '<' || b || '>'; return 0", "first line\nsecond\n",
       "<first line> <second>\n", 0},
      {"host command reads standard input", "'tr a-z A-Z'; return rc", "shout\n", "SHOUT\n", 0},
      {"named environments keep working",
       "address system 'echo a'; say rc; address command 'echo b'; say rc;"
       "address command; say address(); 'echo c'; address system; say address(); return 0",
       "", "a\n0\nb\n0\nCOMMAND\nc\nSYSTEM\n", 0},
  };
  // Each case is checked twice: against its literal expectations, then against `rexx` running the
  // same text with the same input, so standard error is only ever compared with the reference.
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    Command packed = PackedCommand(c.program);
    packed.input = c.input;
    ProcessResult run = RunProcess(packed);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.exit_code, c.exit_code);

    // Trace lines of failed commands included, standard error matches too.
    Command rexx = RexxCommand(c.program);
    rexx.input = c.input;
    ProcessResult reference = RunProcess(rexx);
    EXPECT_EQ(run.out, reference.out);
    EXPECT_EQ(run.err, reference.err);
    EXPECT_EQ(run.exit_code, reference.exit_code);
  }
}

TEST_F(HostCommandTest, HostCommandsInheritTheEnvironment) {
  Command command = PackedCommand("'echo \"$SCRIPACK_PROBE\"'; return rc");
  // The variable is only added to the child's environment; the echo through the shell prints it
  // only if host commands inherit that environment.
  command.extra_environment = {"SCRIPACK_PROBE=from the caller"};
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.out, "from the caller\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(HostCommandTest, ExternalFunctionPackageLoadsAndWorks) {
  // The only file here matching 'mark*', since the packed image is named "tool".
  WriteFile(dir_.File("marker"), "");
  ProcessResult run = RunProcess(PackedCommand(
      "say RxFuncAdd('SysLoadFuncs', 'regutil', 'SysLoadFuncs')\n"
      "call SysLoadFuncs\n"
      "call SysFileTree 'mark*', 'found.', 'FO'\n"
      "say found.0 substr(found.1, lastpos('/', found.1) + 1)\n"
      "return 0\n"));
  // The "0" is RxFuncAdd's success return. "1 marker" is the single match, with its path cut after
  // the last '/'.
  EXPECT_EQ(run.out, "0\n1 marker\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
