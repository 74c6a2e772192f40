// `scripack pack --tokenize` stores the same image for the same program text,
// whoever packs it, from wherever, and the image runs as the source does; an
// image the runtime would refuse is never stored.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "producer/tokenize.h"
#include "producer/tokenize_reproducibly.h"
#include "tests/execution/image_variants.h"
#include "tests/support/scripack_command.h"

namespace {

// shape labels the trace; output and exit_code are what scripack-run must give for the packed
// form.
struct Program {
  const char* shape;
  std::string text;
  std::string output;  // what it says when run
  int exit_code;
};

// A 3000-byte literal; the exit code is its length's remainder by 256, 3000 - 11 * 256 = 184,
// which fits an exit status.
std::string LongLiteralProgram() {
  return "text = '" + std::string(3000, 'x') + "'\n"
         "say length(text) left(text, 3)\n"
         "return length(text) // 256\n";
}

const Program kPrograms[] = {
    {"procedures and recursion",
     "say ack(2, 3) fact(10)\n"
     "return 7\n"
     "ack: procedure\n"
     "  parse arg m, n\n"
     "  if m = 0 then return n + 1\n"
     "  if n = 0 then return ack(m - 1, 1)\n"
     "  return ack(m - 1, ack(m, n - 1))\n"
     "fact: procedure\n"
     "  if arg(1) <= 1 then return 1\n"
     "  return arg(1) * fact(arg(1) - 1)\n",
     "9 3628800\n", 7},
    {"many labels",
     "total = 0\n"
     "call step1; total = total + result\n"
     "call step2; total = total + result\n"
     "call step3; total = total + result\n"
     "call step4; total = total + result\n"
     "say 'total' total\n"
     "return total\n"
     "step1: return 1\n"
     "step2: return 2\n"
     "step3: return 3\n"
     "step4: return 4\n"
     "unused: nop\n",
     "total 10\n", 10},
    {"stems",
     "word.0 = 3; word.1 = 'alpha'; word.2 = 'beta'; word.3 = 'able'\n"
     "count. = 0\n"
     "do i = 1 to word.0\n"
     "  key = translate(left(word.i, 1))\n"
     "  count.key = count.key + 1\n"
     "end\n"
     "say word.2 count.A count.B count.Z\n"
     "return word.0\n",
     "beta 2 1 0\n", 3},
    {"long literals", LongLiteralProgram(), "3000 xxx\n", 3000 % 256},
    {"interpret",
     "do i = 1 to 3\n"
     "  interpret 'v'i' = i * i'\n"
     "end\n"
     "interpret 'say v1 v2 v3'\n"
     "return v3\n",
     "1 4 9\n", 9},
    {"signal on",
     "signal on novalue name missing\n"
     "signal on syntax\n"
     "say 'before'\n"
     "x = undefined_variable\n"
     "return 1\n"
     "missing:\n"
     "  say 'novalue at' sigl condition('D')\n"
     "  return 4\n"
     "syntax:\n"
     "  return 5\n",
     "before\nnovalue at 4 UNDEFINED_VARIABLE\n", 4},
};

// Both forms that hold an image: the image alone, and the default, the source
// with its image beside it.
TEST(ReproducibleTokenizeTest, PackingTwiceGivesTheSameBytesThatRunAsTheSourceDoes) {
  TempDir dir;
  // A second working directory, so the second pack starts away from the source.
  ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0755), 0);
  for (bool image_alone : {true, false}) {
    for (const Program& program : kPrograms) {
      SCOPED_TRACE(program.shape);
      SCOPED_TRACE(image_alone ? "--tokenize" : "default");
      WriteFile(dir.File("prog.rexx"), program.text);
      std::vector<std::string> form = {"pack", "--key", "1A2B3C4D"};
      if (image_alone) form.push_back("--tokenize");

      // From the program's directory with a minimal environment.
      std::vector<std::string> arguments = form;
      arguments.insert(arguments.end(), {"-o", "first", "prog.rexx"});
      Command first = ScripackCommand(arguments, dir.path());
      // The first pack sees nothing but the fixed stamp; the second inherits the environment plus
      // a 100000-byte variable, names the source by absolute path and writes through ../, so equal
      // bytes show the output depends on none of these.
      first.inherit_environment = false;
      first.environment = {"SOURCE_DATE_EPOCH=1700000000"};
      // From another directory under another name, with a large environment.
      arguments = form;
      arguments.insert(arguments.end(), {"-o", "../second", dir.File("prog.rexx")});
      Command second = ScripackCommand(arguments, dir.File("elsewhere"));
      second.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
      second.extra_environment.push_back("PADDING=" + std::string(100000, 'p'));

      for (const Command& command : {first, second}) {
        ProcessResult pack = RunProcess(command);
        ASSERT_EQ(pack.exit_code, 0) << pack.err;
        EXPECT_EQ(pack.err, "");
      }
      std::string packed = ReadFile(dir.File("first"));
      // Both packs, with the same key and stamp, must write identical bytes.
      EXPECT_EQ(packed, ReadFile(dir.File("second")));
      // --tokenize stores the image alone as kCodeFormTokenized; the default records
      // kCodeFormSource.
      EXPECT_EQ(DecodePackedFile(dir.File("first")).header.CodeForm,
                image_alone ? kCodeFormTokenized : kCodeFormSource);

      // The packed file must then print and return what the source does.
      ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH, dir.File("first")}});
      EXPECT_EQ(run.out, program.output);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.exit_code, program.exit_code);
    }
  }
}

// The image comes from the child TokenizeReproducibly starts; a stand-in for
// it shows what happens to what it hands back.
TEST(TokenizeReproduciblyTest, KeepsOnlyAnImageThisInterpreterRuns) {
  TempDir dir;
  const std::string source = "return 3\n";
  std::string own;
  // The image this process's interpreter makes, which an accepted child must hand back unchanged.
  ASSERT_TRUE(TokenizeProgram("prog.rexx", source, &own));
  struct Case {
    const char* name;
    std::string child;  // the stand-in's shell commands
    bool ok;
    std::string error;
  };
  const Case cases[] = {
      {"own image", "cat " + ShellQuote(dir.File("own")), true, ""},
      {"image of another byte order", "cat " + ShellQuote(dir.File("foreign")), false,
       "cannot tokenise 'prog.rexx': the image would not run here (image: 64-bit big-endian, "
       "format 10; " + InterpreterExpects() + ")"},
      {"failed child", "exit 1", false,
       "cannot tokenise 'prog.rexx': the tokenising process failed"},
  };
  WriteFile(dir.File("own"), own);
  // The same image relabelled as 8-byte-word big-endian, which this interpreter must refuse.
  WriteFile(dir.File("foreign"),
            WithIdentification(own, 8, ImageByteOrder::kBigEndian, kInterpreterImageFormat));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the child as a shell script; with cat the script's output becomes the
    // image, and exit 1 makes the child fail.
    WriteFile(dir.File("child"), "#!/bin/sh\n" + c.child + "\n", 0755);
    std::string image, warning, error;
    EXPECT_EQ(TokenizeReproducibly(dir.File("child"), "prog.rexx", source, &image, &warning,
                                   &error),
              c.ok);
    EXPECT_EQ(error, c.error);
    // None of the cases produces a warning.
    EXPECT_EQ(warning, "");
    if (c.ok) {
      EXPECT_EQ(image, own);
    }
  }
}

}  // namespace
