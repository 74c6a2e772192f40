// A packed file started by programs that call execve without a shell in
// between. The file's stub names a runtime that does not exist, so every
// caller that gets the right output and status started it through the
// binfmt_misc entry. Each case registers the build's runtime in a sandbox of
// its own (see binfmt_sandbox.h); with SCRIPACK_EXECVE_ON_HOST set, the cases
// run on the machine itself, whose entry CI has registered beforehand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/binfmt_sandbox.h"
#include "tests/support/scripack_command.h"

namespace {

constexpr char kProgram[] =
    "parse arg words\n"
    "say 'started by execve:' words\n"
    "return 7\n";
constexpr char kOutput[] = "started by execve: one two\n";

struct Caller {
  const char* name;
  const char* command;  // shell text, run where ./greet is
  int exit_code;
};

const Caller kCallers[] = {
    {"PythonSubprocessList",
     "/usr/bin/python3 -c 'import subprocess, sys; "
     "sys.exit(subprocess.run([\"./greet\", \"one\", \"two\"]).returncode)'",
     7},
    {"CExecv", EXECV_CALLER_PATH " ./greet one two", 7},
    {"Env", "env ./greet one two", 7},
    // find reports the command's status as the test's result, not its own.
    {"FindExec", "find . -name greet -exec {} one two ';'", 0},
    // xargs ends with 123 when the command ended with 1 to 125.
    {"Xargs", "printf 'one two' | xargs ./greet", 123},
    {"Timeout", "timeout 30 ./greet one two", 7},
};

void PrintTo(const Caller& caller, std::ostream* os) { *os << caller.name; }

class ExecveTest : public ::testing::TestWithParam<Caller> {
 protected:
  void SetUp() override {
    on_host_ = std::getenv("SCRIPACK_EXECVE_ON_HOST") != nullptr;
    std::string why;
    if (!on_host_ && !BinfmtSandboxAvailable(&why)) GTEST_SKIP() << why;
    WriteFile(dir_.File("greet.rexx"), kProgram);
    ProcessResult pack =
        RunScripack({"pack", "--key", "1234ABCD", "--runtime", "/no/such/scripack-run",
                     "greet.rexx"},
                    dir_.path());
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
  }

  ProcessResult Run(const std::string& command) {
    if (!on_host_) {
      return RunInBinfmtSandbox("mount_binfmt; $SCRIPACK binfmt --register --name execve-test",
                                command, dir_.path());
    }
    Command run({"/bin/sh", "-c", command});
    run.working_directory = dir_.path();
    return RunProcess(run);
  }

  bool on_host_ = false;
  TempDir dir_;
};

TEST_P(ExecveTest, StartsThePackedFileThroughTheEntry) {
  ProcessResult run = Run(GetParam().command);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  EXPECT_EQ(run.out, kOutput);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Callers, ExecveTest, ::testing::ValuesIn(kCallers),
                         [](const ::testing::TestParamInfo<Caller>& info) {
                           return std::string(info.param.name);
                         });

// Without the entry the same file goes to its stub, which cannot start the
// runtime it names: what every caller above would meet.
TEST(ExecveWithoutEntryTest, TheStubAloneCannotStartIt) {
  std::string why;
  if (!BinfmtSandboxAvailable(&why)) GTEST_SKIP() << why;
  TempDir dir;
  WriteFile(dir.File("greet.rexx"), kProgram);
  ASSERT_EQ(RunScripack({"pack", "--plain", "--runtime", "/no/such/scripack-run", "greet.rexx"},
                        dir.path())
                .exit_code,
            0);
  ProcessResult run = RunInBinfmtSandbox("mount_binfmt", EXECV_CALLER_PATH " ./greet one two",
                                         dir.path());
  EXPECT_EQ(run.exit_code, 126);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "execv_caller: cannot start ./greet: Exec format error\n");
}

}  // namespace
