// The producer started with standard streams closed or full: the scramble
// key, shown only once, is never lost with status 0, output that cannot be
// written is a failure, and a closed standard input changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/scripack_command.h"

namespace {

constexpr char kProgram[] = "say 'packed'\nreturn 3\n";

// `scripack ARGUMENTS...` with `redirections` applied by a shell first.
ProcessResult Redirected(const std::string& redirections, std::vector<std::string> arguments,
                         const std::string& directory) {
  Command command = ScripackCommand(std::move(arguments), directory);
  command.argv.insert(command.argv.begin(),
                      {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + redirections});
  return RunProcess(command);
}

// Without the key nobody can extract the program: a key that cannot be shown
// leaves no file (and an earlier one untouched), with a failing status.
TEST(StandardStreamsTest, AKeyThatCannotBeShownLeavesNoFile) {
  for (const char* redirection : {"2>&-", "2>/dev/full"}) {
    SCOPED_TRACE(redirection);
    TempDir dir;
    WriteFile(dir.File("tool.rexx"), kProgram);
    WriteFile(dir.File("old.rexx"), kProgram);
    WriteFile(dir.File("old"), "earlier");
    for (const char* program : {"tool.rexx", "old.rexx"}) {
      SCOPED_TRACE(program);
      ProcessResult run = Redirected(redirection, {"pack", "-o", program[0] == 't' ? "tool" : "old",
                                                   "--tokenize", program},
                                     dir.path());
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.out, "");
    }
    EXPECT_THAT(ListDirectory(dir.path()), ::testing::ElementsAre("old", "old.rexx", "tool.rexx"));
    EXPECT_EQ(ReadFile(dir.File("old")), "earlier");

    // A chosen key, or none, needs no showing.
    for (const char* option : {"--key=5", "--plain"}) {
      SCOPED_TRACE(option);
      ProcessResult run = Redirected(redirection, {"pack", option, "tool.rexx"}, dir.path());
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(DecodePackedFile(dir.File("tool")).body, kProgram);
    }
  }
}

// As the core utilities do: output lost to a full disk or a closed standard
// output is an error, reported on standard error.
TEST(StandardStreamsTest, OutputThatCannotBeWrittenFailsTheCommand) {
  TempDir dir;
  WriteFile(dir.File("tool.rexx"), kProgram);
  ASSERT_EQ(RunScripack({"pack", "--plain", "tool.rexx"}, dir.path()).exit_code, 0);
  struct Case {
    const char* redirection;
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::string full = "scripack: cannot write standard output: No space left on device\n";
  const std::string closed = "scripack: cannot write standard output: Bad file descriptor\n";
  const Case cases[] = {
      {">/dev/full", {"inspect", "tool"}, full},
      {">/dev/full", {"--help"}, full},
      {">/dev/full", {"--version"}, full},
      {">/dev/full", {"binfmt"}, full},
      {">&-", {"--help"}, closed},
      {">&-", {"inspect", "tool"}, closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection + ::testing::PrintToString(c.arguments));
    ProcessResult run = Redirected(c.redirection, c.arguments, dir.path());
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
  }
  // With nothing to write, a closed standard output is no failure.
  ProcessResult pack = Redirected(">&-", {"pack", "--plain", "-o", "again", "tool.rexx"},
                                  dir.path());
  EXPECT_EQ(pack.exit_code, 0);
  EXPECT_EQ(pack.err, "");
}

// The tokenising child's descriptors survive whichever standard streams the
// producer was started without.
TEST(StandardStreamsTest, ClosedStandardStreamsDoNotStopPacking) {
  TempDir dir;
  WriteFile(dir.File("tool.rexx"), kProgram);
  for (const char* redirection : {"<&-", "<&- >&-", "<&- >&- 2>&-"}) {
    for (const char* form : {"--source-only", "--tokenize", "--no-compress"}) {
      SCOPED_TRACE(std::string(redirection) + " " + form);
      ProcessResult run =
          Redirected(redirection, {"pack", "--key", "5", form, "-o", "out", "tool.rexx"},
                     dir.path());
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(DecodePackedFile(dir.File("out")).body.empty(), false);
      ProcessResult started = RunProcess({{SCRIPACK_RUN_PATH, dir.File("out")}});
      EXPECT_EQ(started.out, "packed\n");
      EXPECT_EQ(started.exit_code, 3);
    }
  }
}

}  // namespace
