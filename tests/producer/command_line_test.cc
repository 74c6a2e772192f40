// Reading scripack's command line: what each form sets, and the one-line
// refusal of each usage error.
#include <gtest/gtest.h>

#include "producer/binfmt.h"
#include "producer/command_line.h"
#include "producer/output_file.h"
#include "producer/packed_file.h"
#include "producer/scramble_key.h"

namespace {

// Fails the test, with the parser's message, if the arguments are refused. Callers then still
// receive whatever was filled into the default-constructed line.
CommandLine Parse(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(arguments, &line, &error)) << error;
  return line;
}

TEST(CommandLineTest, PackWithEveryOption) {
  // Short and long options may come before the program. The hex key accepts a 0x prefix and
  // mixed-case digits, so 0x1a2B becomes 0x1A2B.
  CommandLine line = Parse({"pack", "-o", "out", "--key", "0x1a2B", "--tokenize", "--no-compress",
                            "--runtime", "/opt/bin/scripack-run", "tool.rexx"});
  EXPECT_EQ(line.action, Action::kPack);
  EXPECT_EQ(line.pack.program, "tool.rexx");
  EXPECT_EQ(line.pack.output, "out");
  EXPECT_TRUE(line.pack.key_given);
  EXPECT_EQ(line.pack.key, 0x1A2Bu);
  EXPECT_FALSE(line.pack.plain);
  EXPECT_TRUE(line.pack.tokenize);
  EXPECT_FALSE(line.pack.source_only);
  EXPECT_FALSE(line.pack.compress);
  EXPECT_EQ(line.pack.runtime, "/opt/bin/scripack-run");
  EXPECT_TRUE(Parse({"pack", "--source-only", "p"}).pack.source_only);
}

TEST(CommandLineTest, AttachedValuesAndOptionsAfterTheProgram) {
  // Options may follow the program, with values attached: -oout, --key=ABC and --runtime=/r. A key
  // without a 0x prefix is still read as hexadecimal.
  CommandLine line = Parse({"pack", "tool.rexx", "-oout", "--key=ABC", "--runtime=/r"});
  EXPECT_EQ(line.pack.program, "tool.rexx");
  EXPECT_EQ(line.pack.output, "out");
  EXPECT_EQ(line.pack.key, 0xABCu);
  EXPECT_EQ(line.pack.runtime, "/r");
  EXPECT_EQ(Parse({"pack", "--output=o", "p"}).pack.output, "o");
}

TEST(CommandLineTest, DefaultsAndDoubleDash) {
  // The double dash ends option parsing, so an operand starting with a dash is taken as the
  // program. Compression is the one pack flag that defaults to on.
  CommandLine line = Parse({"pack", "--", "-tool.rexx"});
  EXPECT_EQ(line.pack.program, "-tool.rexx");
  EXPECT_EQ(line.pack.output, "");
  EXPECT_FALSE(line.pack.key_given);
  EXPECT_FALSE(line.pack.plain);
  EXPECT_FALSE(line.pack.tokenize);
  EXPECT_FALSE(line.pack.source_only);
  EXPECT_TRUE(line.pack.compress);
  EXPECT_EQ(line.pack.runtime, "");
  EXPECT_TRUE(Parse({"pack", "--plain", "p"}).pack.plain);
}

TEST(CommandLineTest, OperandsAfterTheProgramAreRoutines) {
  // Every operand after the first is a routine, kept in order. An option between them does not end
  // the list.
  CommandLine line = Parse({"pack", "main.rexx", "lib/a.rexx", "-o", "x", "b.cmd"});
  EXPECT_EQ(line.pack.program, "main.rexx");
  EXPECT_EQ(line.pack.routines, (std::vector<std::string>{"lib/a.rexx", "b.cmd"}));
  EXPECT_TRUE(Parse({"pack", "main.rexx"}).pack.routines.empty());
}

TEST(CommandLineTest, OtherCommands) {
  EXPECT_EQ(Parse({"--help"}).action, Action::kHelp);
  // -h after a command asks for help, just as --help before any command does.
  EXPECT_EQ(Parse({"pack", "-h"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, Action::kVersion);
  // After a command, --version is answered as --help is.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"pack", "--version"}, {"pack", "-o", "x", "p.rexx", "--version"},
        {"inspect", "--version"}, {"binfmt", "--check", "--version"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_EQ(Parse(arguments).action, Action::kVersion);
  }
  // When both appear after a command, help wins even though --version came first.
  EXPECT_EQ(Parse({"pack", "--version", "--help"}).action, Action::kHelp);
  // After a double dash, --version is a file name, not a request.
  EXPECT_EQ(Parse({"inspect", "--", "--version"}).inspect_file, "--version");
  CommandLine inspect = Parse({"inspect", "file"});
  EXPECT_EQ(inspect.action, Action::kInspect);
  EXPECT_EQ(inspect.inspect_file, "file");
  CommandLine binfmt = Parse({"binfmt"});
  EXPECT_EQ(binfmt.action, Action::kBinfmt);
  EXPECT_EQ(binfmt.binfmt.action, BinfmtAction::kPrint);
  EXPECT_EQ(binfmt.binfmt.name, "scripack");
  EXPECT_EQ(Parse({"binfmt", "--register"}).binfmt.action, BinfmtAction::kRegister);
  EXPECT_EQ(Parse({"binfmt", "--unregister"}).binfmt.action, BinfmtAction::kUnregister);
  // --name may come before the action, in its attached form. Without --name, the default entry
  // name is scripack.
  CommandLine check = Parse({"binfmt", "--name=test-1.x", "--check"});
  EXPECT_EQ(check.binfmt.action, BinfmtAction::kCheck);
  EXPECT_EQ(check.binfmt.name, "test-1.x");
  EXPECT_EQ(Parse({"binfmt", "--register", "--name", "mine"}).binfmt.name, "mine");
  EXPECT_EQ(Parse({"inspect", "--", "-f"}).inspect_file, "-f");
  EXPECT_EQ(Parse({"pack", "-"}).pack.program, "-");
}

TEST(CommandLineTest, UsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Each refusal is a single line naming the offending argument. The output clash message names
  // both spellings in the order they were given. Repeating one of --register, --unregister or
  // --check gives the same message as mixing two of them.
  const Case cases[] = {
      {{}, "missing command"},
      {{"unpack", "x"}, "unknown command 'unpack'"},
      {{"--version", "x"}, "--version takes no arguments"},
      {{"pack"}, "pack needs a PROGRAM"},
      {{"pack", "--plain", "--key", "1", "p"}, "--key and --plain cannot be used together"},
      {{"pack", "-o", "a", "-o", "b", "p"}, "the output was named twice, with -o and -o"},
      {{"pack", "--tokenize", "--tokenize", "p"}, "option --tokenize given twice"},
      {{"pack", "--source-only", "--tokenize", "p"},
       "--tokenize and --source-only cannot be used together"},
      {{"pack", "--source-only", "--source-only", "p"}, "option --source-only given twice"},
      {{"pack", "--no-compress", "--no-compress", "p"}, "option --no-compress given twice"},
      {{"pack", "p", "-o"}, "option -o needs a value"},
      {{"pack", "p", "--output="}, "option --output needs a file name"},
      {{"pack", "p", "--runtime="}, "option --runtime needs a path"},
      {{"pack", "--keys", "1", "p"}, "unknown option '--keys' for pack"},
      {{"pack", "--key", "xyz", "p"}, "bad key 'xyz': expected 1 to 8 hexadecimal digits"},
      {{"pack", "--key", "0", "p"},
       "key '0' cannot be used: a key must be non-zero and below 0xF0000000"},
      {{"inspect"}, "inspect needs a FILE"},
      {{"inspect", "a", "b"}, "inspect takes one FILE"},
      {{"inspect", "-v", "a"}, "unknown option '-v' for inspect"},
      {{"binfmt", "--now"}, "unknown argument '--now' for binfmt"},
      {{"pack", "--out", "o", "p"}, "unknown option '--out' for pack"},
      {{"pack", "--plain=yes", "p"}, "unknown option '--plain=yes' for pack"},
      {{"pack", "a", "b", "-o"}, "option -o needs a value"},
      {{"pack", "p", "--runtime"}, "option --runtime needs a value"},
      {{"pack", "--output", "a", "-ob", "p"}, "the output was named twice, with --output and -o"},
      {{"pack", "--output=a", "-o", "b", "p"}, "the output was named twice, with --output and -o"},
      {{"pack", "-o", "a", "--output=b", "p"}, "the output was named twice, with -o and --output"},
      {{"pack", "--key", "1", "--key=2", "p"}, "option --key given twice"},
      {{"binfmt", "--reg"}, "unknown argument '--reg' for binfmt"},
      {{"binfmt", "--"}, "unknown argument '--' for binfmt"},
      {{"binfmt", "now"}, "unknown argument 'now' for binfmt"},
      {{"binfmt", "--register", "--check"},
       "binfmt takes one of --register, --unregister and --check"},
      {{"binfmt", "--name", "a", "--name", "b"}, "option --name given twice"},
      {{"binfmt", "--name"}, "option --name needs a value"},
      {{"binfmt", "--name", "status"},
       "bad entry name 'status': use 1 to 64 letters, digits and . _ + -, not starting with "
       "'.', other than 'register' and 'status'"},
      {{"binfmt", "--name=a/b"},
       "bad entry name 'a/b': use 1 to 64 letters, digits and . _ + -, not starting with '.', "
       "other than 'register' and 'status'"},
      {{"binfmt", "--check", "--check"},
       "binfmt takes one of --register, --unregister and --check"},
      {{"binfmt", "--na", "x"}, "unknown argument '--na' for binfmt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.arguments, &line, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScrambleKeyTest, AcceptsOneToEightHexDigitsNonZeroBelowTheCeiling) {
  struct Case {
    const char* text;
    // Zero can stand for refusal because zero is never an accepted key.
    uint32_t key;  // 0: refused
  };
  // The ceiling is exclusive: EFFFFFFF passes and F0000000 fails. More than eight digits, an empty
  // or prefix-only text, surrounding blanks, signs and a doubled prefix are all refused.
  const Case cases[] = {
      {"1", 1},           {"0x1", 1},       {"0XeFfFfFfF", 0xEFFFFFFF}, {"00000001", 1},
      {"1A2B3C4D", 0x1A2B3C4D},             {"0", 0},                   {"0x00000000", 0},
      {"F0000000", 0},    {"FFFFFFFF", 0},  {"123456789", 0},           {"", 0},
      {"0x", 0},          {" 1", 0},        {"1 ", 0},                  {"-1", 0},
      {"+1", 0},          {"0x0x1", 0},     {"1g", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t key = 0;
    std::string error;
    EXPECT_EQ(ParseScrambleKey(c.text, &key, &error), c.key != 0) << error;
    // The key is compared only on success, since a refused parse promises nothing about its
    // output.
    if (c.key != 0) {
      EXPECT_EQ(key, c.key);
    }
  }
}

TEST(OutputNameTest, DropsARexxEnding) {
  // Only the last ending is dropped, and letter case does not matter, as TOOL.CMD and .Rexx show.
  // A name that is nothing but an ending is kept whole. A dot in a directory name is never
  // touched.
  const std::pair<const char*, const char*> cases[] = {
      {"tool.rexx", "tool"},   {"tool.rex", "tool"},         {"tool.rx", "tool"},
      {"TOOL.CMD", "TOOL"},    {"dir/tool.Rexx", "dir/tool"}, {"tool", "tool"},
      {"tool.sh", "tool.sh"},  {".rexx", ".rexx"},           {"dir/.rx", "dir/.rx"},
      {"a.rexx.rx", "a.rexx"}, {"d.rexx/tool", "d.rexx/tool"},
  };
  for (const auto& [program, output] : cases) {
    SCOPED_TRACE(program);
    EXPECT_EQ(DefaultOutputName(program), output);
  }
}

// PackStamp reads SOURCE_DATE_EPOCH text when given. A null pointer means the variable is unset,
// so the current time is used. The accepted range is the full unsigned 32-bit span.
TEST(PackStampTest, SourceDateEpochOrNow) {
  uint32_t stamp = 0;
  std::string error;
  ASSERT_TRUE(PackStamp("1700000000", &stamp, &error));
  EXPECT_EQ(stamp, 1700000000u);
  ASSERT_TRUE(PackStamp("4294967295", &stamp, &error));
  EXPECT_EQ(stamp, 4294967295u);
  ASSERT_TRUE(PackStamp(nullptr, &stamp, &error));
  // Allows five seconds between the stamp and this clock read.
  EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(time(nullptr)), 5.0);
  // Empty text, overflow just past 4294967295, signs, trailing letters and leading blanks are each
  // refused with the same message quoting the input.
  for (const char* bad : {"", "4294967296", "-1", "12x", " 1", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PackStamp(bad, &stamp, &error));
    EXPECT_EQ(error, std::string("SOURCE_DATE_EPOCH '") + bad +
                         "' is not a number of seconds from 0 to 4294967295");
  }
}

TEST(RandomScrambleKeyTest, KeysAreUsableAndVary) {
  uint32_t first = 0, second = 0;
  std::string error;
  ASSERT_TRUE(RandomScrambleKey(&first, &error)) << error;
  ASSERT_TRUE(RandomScrambleKey(&second, &error)) << error;
  // Random keys obey the same rules as typed ones: non-zero and below 0xF0000000.
  for (uint32_t key : {first, second}) {
    EXPECT_NE(key, 0u);
    EXPECT_LT(key, 0xF0000000u);
  }
  EXPECT_NE(first, second);  // 1 in 4e9 of a false alarm
}

}  // namespace
