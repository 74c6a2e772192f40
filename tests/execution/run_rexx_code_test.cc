// RunRexxCode in-process through the real interpreter: the full 32-bit exit
// value, the ends of the process, the argument, the name and the code forms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "execution/run_rexx_code.h"
#include "launcher/fatal_error.h"
#include "tests/execution/regina_tokeniser.h"
#include "tests/execution/result_cases.h"
#include "tests/support/child_process.h"

namespace {

using ::testing::AllOf;
using ::testing::Eq;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

// Passed as the program's full path; the parse source test expects it back unchanged.
constexpr char kFullPath[] = "/opt/tools/tool";

// Runs `program` as the body with the given code form, the way the run
// sequence hands it over: a buffer of exactly its length, no terminator.
int32_t RunProgram(const std::string& program, uint32_t code_form = kCodeFormSource,
            const std::string& arguments = "") {
  // Value-initialised, so every header field but CodeForm is zero.
  RexxCodeHeader header{};
  header.CodeForm = code_form;
  // Exactly program.size() bytes with no terminator, so a read past the length would leave the
  // vector.
  std::vector<uint8_t> body(program.begin(), program.end());
  std::vector<char> argument_copy(arguments.begin(), arguments.end());
  // The argument, unlike the body, is handed over zero-terminated; an empty argument becomes a
  // single zero byte.
  argument_copy.push_back('\0');
  int32_t exit_code = 0;
  // A refusal from RunRexxCode goes through EndOnRefusal. The EXPECT_EXIT cases below see it as an
  // exit whose status is the low byte of the error number.
  EndOnRefusal(RunRexxCode(header, body.data(), static_cast<uint32_t>(body.size()), kFullPath,
                           argument_copy.data(), &exit_code));
  return exit_code;
}

TEST(RunRexxCodeTest, ReturnsTheIntegerResultInFull) {
  for (const ResultCase& c : IntegerResults()) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(RunProgram("return " + c.expression), c.exit_code);
  }
}

TEST(RunRexxCodeTest, ResultThatIsNoIntegerEndsWith1000QuotingIt) {
  for (const ResultCase& c : InvalidResults()) {
    SCOPED_TRACE(c.expression);
    // An exit status keeps only 8 bits, so 1000 shows as 1000 & 0xFF, which is 232. Standard error
    // must equal the case's text exactly.
    EXPECT_EXIT(RunProgram("return " + c.expression), ExitedWithCode(1000 & 0xFF), Eq(c.error));
  }
}

TEST(RunRexxCodeTest, NoResultGives1017) {
  for (const char* program : {"return", "exit", "say 'no return'"}) {
    SCOPED_TRACE(program);
    // 1017 is returned rather than used as an exit status, so the full number survives. The
    // program returned nothing, exited without a value or simply ran off its end.
    EXPECT_EQ(RunProgram(program), 1017);
  }
}

TEST(RunRexxCodeTest, FailedInterpreterCallEndsWith1012AndNoLineOfOurs) {
  // Each program fails inside the interpreter: an unterminated string, arithmetic on 'a', a
  // dangling operator and a missing label.
  for (const char* program : {"say 'unterminated", "x = 'a' + 1; return 0",
                              "return 1 +", "signal NoSuchLabel"}) {
    SCOPED_TRACE(program);
    // The interpreter reports the error itself; the launcher adds nothing.
    EXPECT_EXIT(RunProgram(program), ExitedWithCode(1012 & 0xFF),
                AllOf(HasSubstr("Error "), Not(HasSubstr("SCRIPACK"))));
  }
}

TEST(RunRexxCodeTest, ProgramSeesItsArgumentStringByteForByte) {
  std::string every_byte;
  // Bytes 1 through 255 only: the argument travels as a zero-terminated string.
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  for (const std::string& argument : {every_byte, std::string(" "), std::string()}) {
    SCOPED_TRACE(argument.size());
    std::string hex;
    // The hex is built by hand in upper case so it can be compared with the program's own c2x
    // output.
    for (unsigned char byte : argument) {
      static const char kHex[] = "0123456789ABCDEF";
      hex += kHex[byte >> 4];
      hex += kHex[byte & 0xF];
    }
    // The run happens in a child so its say output can be captured; std::exit passes RunProgram's
    // result on as the exit status.
    ProcessResult run = RunInChild([&] {
      std::exit(RunProgram("say arg() arg(1, 'E') length(arg(1)) c2x(arg(1)); return 0",
                           kCodeFormSource, argument));
    });
    // Even the empty argument counts as given: arg() is 1 and arg(1, 'E') is 1, with length 0 and
    // empty hex.
    EXPECT_EQ(run.out, "1 1 " + std::to_string(argument.size()) + " " + hex + "\n");
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(RunRexxCodeTest, ProgramRunsAsACommandNamedByTheFullPath) {
  ProcessResult run = RunInChild([] { std::exit(RunProgram("parse source s; say s; return 0")); });
  EXPECT_EQ(run.out, std::string("UNIX COMMAND ") + kFullPath + "\n");
}

TEST(RunRexxCodeTest, EveryCodeFormButTwoRunsATokenisedImage) {
  TempDir dir;
  std::string image = TokeniseProgram(dir, "parse arg a; return a + 1\n");
  // Each of these forms runs the body as an image: parse arg receives "41" and the image returns
  // 42.
  for (uint32_t code_form : {kCodeFormTokenized, 0u, 3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code_form);
    EXPECT_EQ(RunProgram(image, code_form, "41"), 42);
  }
}

TEST(RunRexxCodeTest, TokenisedImageGivenAsSourceTextIsRefused) {
  // So the runs above took the image from the image slot.
  TempDir dir;
  std::string image = TokeniseProgram(dir, "return 5\n");
  // The same image passed as source fails in the interpreter with 1012.
  EXPECT_EXIT(RunProgram(image, kCodeFormSource), ExitedWithCode(1012 & 0xFF),
              AllOf(HasSubstr("Error "), Not(HasSubstr("SCRIPACK"))));
}

}  // namespace
