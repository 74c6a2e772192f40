// The real runtime on packed files: what a parent process sees of the
// program's result, the silent ends 1012 and 1017, and the tokenised images
// this interpreter would not run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/program_path.h"
#include "tests/execution/image_variants.h"
#include "tests/execution/regina_tokeniser.h"
#include "tests/execution/result_cases.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ExitStatusTest : public ::testing::Test {
 protected:
  // Packs `body` with a fixed key and the given code form as "tool", then runs it through the
  // runtime with `arguments` appended after the path.
  ProcessResult RunPacked(const std::string& body, uint32_t code_form = kCodeFormSource,
                          std::vector<std::string> arguments = {}) {
    std::string path = dir_.File("tool");
    WriteFile(path, SerializePackedImage(MakePackedImage(body, 0x5EC0DE, code_form)), 0755);
    // Inserted at the front so that argv reads runtime, packed file, then the program's own
    // arguments.
    arguments.insert(arguments.begin(), {SCRIPACK_RUN_PATH, path});
    return RunProcess(Command{arguments});
  }

  TempDir dir_;
};

TEST_F(ExitStatusTest, ParentSeesTheLowByteOfTheResult) {
  for (const ResultCase& c : IntegerResults()) {
    SCOPED_TRACE(c.expression);
    ProcessResult run = RunPacked("return " + c.expression);
    // The process must end by exiting rather than by a signal; only then is the low-byte
    // comparison meaningful.
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, c.exit_code & 0xFF);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ExitStatusTest, ResultThatIsNoIntegerEndsWith1000QuotingIt) {
  for (const ResultCase& c : InvalidResults()) {
    SCOPED_TRACE(c.expression);
    ProcessResult run = RunPacked("return " + c.expression);
    EXPECT_EQ(run.exit_code, 1000 & 0xFF);
    EXPECT_EQ(run.err, c.error);
  }
}

TEST_F(ExitStatusTest, ExitInstructionResultCountsLikeReturn) {
  // An exit inside a called routine ends the whole program; the leading blanks in '  300' still
  // give 300, whose low byte is 44.
  ProcessResult run = RunPacked("call Inner; say 'not reached'\nInner: exit '  300'");
  EXPECT_EQ(run.exit_code, 300 & 0xFF);
  EXPECT_EQ(run.out, "");
}

TEST_F(ExitStatusTest, SyntaxErrorEndsWith1012WithOnlyTheInterpretersReport) {
  ProcessResult run = RunPacked("say 'before'\nsay 'unterminated\n");
  EXPECT_EQ(run.exit_code, 1012 & 0xFF);
  EXPECT_THAT(run.err, HasSubstr("Error 6"));
  EXPECT_THAT(run.err, Not(HasSubstr("SCRIPACK")));
}

TEST_F(ExitStatusTest, NoResultEndsWith1017Silently) {
  // A bare return, a bare exit, and falling off the end all leave no result.
  for (const char* program : {"return", "exit", "say 'done'"}) {
    SCOPED_TRACE(program);
    ProcessResult run = RunPacked(program);
    EXPECT_EQ(run.exit_code, 1017 & 0xFF);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ExitStatusTest, TokenisedImageRuns) {
  std::string image = TokeniseProgram(dir_, "parse arg a; say 'got' a; return a * 2\n");
  // The same tokenised image runs under each of these code form values.
  for (uint32_t code_form : {kCodeFormTokenized, 0u, 3u}) {
    SCOPED_TRACE(code_form);
    ProcessResult run = RunPacked(image, code_form, {"21"});
    EXPECT_EQ(run.out, "got 21\n");
    EXPECT_EQ(run.err, "");
    // The argument 21 doubled gives 42.
    EXPECT_EQ(run.exit_code, 42);
  }
}

TEST_F(ExitStatusTest, TokenisedImageThisInterpreterRefusesEndsWith1019AndRunsNothing) {
  std::string image = TokeniseProgram(dir_, "say 'ran'; return 7\n");
  // Resolved the same way the runtime resolves it, because the 1019 report quotes this path.
  std::string full_path = ResolveProgramPath(dir_.File("tool"), "/", nullptr);
  for (const ImageVariant& variant : RejectedImages(image)) {
    SCOPED_TRACE(variant.name);
    ProcessResult run = RunPacked(variant.image, kCodeFormTokenized);
    EXPECT_EQ(run.exit_code, 1019 & 0xFF);
    // The report pairs what the image holds with what this interpreter expects, and the empty
    // output proves nothing ran.
    EXPECT_EQ(run.err, "SCRIPACK(1019): Tokenised rexx code cannot run here (image: " +
                           variant.held + "; " + InterpreterExpects() + ") (" + full_path +
                           ")\a\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ExitStatusTest, TokenisedImageThatReturnsNothingEndsWith1017Silently) {
  // The program prints but returns nothing, so its output reaches stdout while the status is 1017
  // with no report.
  ProcessResult run = RunPacked(TokeniseProgram(dir_, "say 'done'\n"), kCodeFormTokenized);
  EXPECT_EQ(run.exit_code, 1017 & 0xFF);
  EXPECT_EQ(run.out, "done\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
