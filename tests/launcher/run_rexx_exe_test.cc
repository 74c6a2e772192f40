/*
 * Drives RunRexxExe in-process against the fake platform. Pack writes a packed image to a temp
 * file and registers it, together with an argument string, as the running program. The cases pin
 * down the order RunRexxExe keeps: it queries program information (a refusal ends with 1001), then
 * checks the interface version against 2 (1002), and only then opens the file, handles an
 * extraction request, and runs the program. Fatal paths are death tests, and result paths run in a
 * child or compare the returned value directly. QueryProgramInfo is checked separately.
 */
#include <gtest/gtest.h>

#include "extraction/extract_request.h"
#include "launcher/launcher.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_platform.h"
#include "tests/support/packed_image.h"

namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

class RunRexxExeTest : public ::testing::Test {
 protected:
  // Packs `program` into a file and makes it the running program.
  std::string Pack(const std::string& program, const std::string& arguments = "") {
    // The file is made executable and becomes the fake's running program, so the next RunRexxExe
    // reads it.
    std::string path = dir_.File("tool");
    WriteFile(path, SerializePackedImage(MakePackedImage(program, 0x1234ABCD)), 0755);
    SetFakeProgram(path, arguments);
    return path;
  }

  TempDir dir_;
};

// The fake's refusal code appears in the message as Rc.
TEST_F(RunRexxExeTest, RefusedProgramInformationEndsWith1001) {
  Fake().info_rc = 87;
  EXPECT_EXIT(RunRexxExe(kExeVersion), ExitedWithCode(1001 & 0xFF),
              Eq(std::string("SCRIPACK(1001): DosGetInfoBlocks() failed, Rc=87\a\n")));
}

// Versions below and above 2 are both refused. The file does not exist, so getting 1002 and not
// 1005 shows the check comes before the file is opened.
TEST_F(RunRexxExeTest, OtherInterfaceVersionEndsWith1002BeforeTheFileIsOpened) {
  // The file does not exist: opening it would end with 1005 instead.
  SetFakeProgram("/nonexistent/tool", "");
  for (int version : {1, 3}) {
    SCOPED_TRACE(version);
    std::string expected = "SCRIPACK(1002): Rexx EXE (/nonexistent/tool) needs recompile "
                           "(EXEver=" + std::to_string(version) + ", DLLver=2)\a\n";
    EXPECT_EXIT(RunRexxExe(version), ExitedWithCode(1002 & 0xFF), Eq(expected));
  }
}

// ExtractRequestName derives the variable's name from the tool's path, so this request would apply
// if it were reached.
TEST_F(RunRexxExeTest, VersionCheckComesBeforeAnExtractionRequest) {
  // A request would end with 1018 and a dialogue on standard output.
  std::string tool = Pack("return 0");
  EXPECT_EXIT(
      {
        setenv(ExtractRequestName(tool.c_str()).c_str(), "0", 1);
        RunRexxExe(3);
      },
      ExitedWithCode(1002 & 0xFF),
      Eq("SCRIPACK(1002): Rexx EXE (" + tool + ") needs recompile (EXEver=3, DLLver=2)\a\n"));
}

// The result string is turned into an int32: "-2147483648" stays INT32_MIN, "99999999999" is
// limited to INT32_MAX, and 1018 keeps its high bits because RunRexxExe's return value is compared
// directly.
TEST_F(RunRexxExeTest, ReturnsTheProgramsResultUnchanged) {
  // The full 32-bit value: a parent process would only see the low byte.
  struct Case {
    const char* result;
    int32_t exit_code;
  };
  for (const Case& c : {Case{"0", 0}, Case{"42", 42}, Case{"-1", -1}, Case{"1018", 1018},
                        Case{"-2147483648", INT32_MIN}, Case{"99999999999", INT32_MAX}}) {
    SCOPED_TRACE(c.result);
    Pack(std::string("return '") + c.result + "'");
    EXPECT_EQ(RunRexxExe(kExeVersion), c.exit_code);
  }
}

// A bare return with no result gives 1017 and writes nothing. The child exits with it, so 1017 &
// 0xFF, which is 249, is seen.
TEST_F(RunRexxExeTest, NoResultGives1017Silently) {
  Pack("return");
  ProcessResult run = RunInChild([] { std::exit(RunRexxExe(kExeVersion)); });
  EXPECT_EQ(run.exit_code, 1017 & 0xFF);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
}

// The whole argument string is one argument: arg() is 1, and its leading, doubled and trailing
// blanks, quotes and $HOME all arrive as given.
TEST_F(RunRexxExeTest, ArgumentStringReachesTheProgramAsOneArgument) {
  Pack("say arg() '[' || arg(1) || ']'; return 0", "  a  'b' \"c\" $HOME ");
  ProcessResult run = RunInChild([] { std::exit(RunRexxExe(kExeVersion)); });
  EXPECT_EQ(run.out, "1 [  a  'b' \"c\" $HOME ]\n");
  EXPECT_EQ(run.exit_code, 0);
}

// With an empty string, arg() is still 1 and arg(1, 'E') reports that the argument exists, though
// its length is 0.
TEST_F(RunRexxExeTest, EmptyArgumentStringIsOneEmptyArgument) {
  Pack("say arg() length(arg(1)) arg(1, 'E'); return 0", "");
  ProcessResult run = RunInChild([] { std::exit(RunRexxExe(kExeVersion)); });
  EXPECT_EQ(run.out, "1 0 1\n");
}

// Path and arguments come out the same whether the environment is empty, holds one entry, holds
// several including a 300-character value, or holds an empty entry.
TEST(QueryProgramInfoTest, FindsFullPathAndArgumentsAfterTheEnvironment) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
  };
  for (const Case& c : {Case{"none", {}}, Case{"one", {"A=1"}},
                        Case{"several", {"A=1", "PATH=/bin:/usr/bin", "LONG=" + std::string(300, 'x')}},
                        Case{"empty entry left out", {"A=1", "", "B=2"}}}) {
    SCOPED_TRACE(c.name);
    SetFakeProgram("/opt/tools/run", " x  y ", c.environment);
    const char* full_path = nullptr;
    const char* arguments = nullptr;
    QueryProgramInfo(&full_path, &arguments);
    EXPECT_STREQ(full_path, "/opt/tools/run");
    EXPECT_STREQ(arguments, " x  y ");
  }
}

}  // namespace
