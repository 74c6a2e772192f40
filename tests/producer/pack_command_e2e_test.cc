// `scripack pack` as a user runs it: what it writes, what it prints, and that
// every refusal leaves nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "container/decode_rexx_code.h"
#include "container/load_rexx_code.h"
#include "container/rexx_extension.h"
#include "extraction/extract_request.h"
#include "platform/program_path.h"
#include "producer/command_line.h"
#include "producer/tokenize_reproducibly.h"
#include "tests/support/scripack_command.h"

namespace {

using ::testing::ElementsAre;

constexpr char kProgram[] = "parse arg who\nsay 'Hello,' who\nreturn 5\n";

class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_.File("tool.rexx"), kProgram); }

  ProcessResult Scripack(std::vector<std::string> arguments,
                         std::vector<std::string> environment = {}) {
    Command command = ScripackCommand(std::move(arguments), dir_.path());
    for (auto& entry : environment) command.extra_environment.push_back(entry);
    return RunProcess(command);
  }

  // The image pack stores, made in a fresh process: one made in this process
  // carries in its padding whatever Regina's earlier runs here left behind.
  std::string Tokenised(const std::string& source) {
    std::string image, warning, error;
    EXPECT_TRUE(TokenizeReproducibly(SCRIPACK_PATH, "tool.rexx", source, &image, &warning, &error))
        << error;
    return image;
  }

  TempDir dir_;
};

// The sections of a packed file, verified as the runtime verifies them.
std::vector<RexxSection> VerifiedSections(const std::string& path, uint32_t scramble_key) {
  RexxCodeHeader header{};
  BodyBuffer body;
  std::vector<RexxSection> sections;
  ContainerPlace place;
  EXPECT_TRUE(Passed(ReadRexxCodeAndSections(&header, &body, &sections, path.c_str(), &place)));
  EXPECT_TRUE(Passed(VerifyRexxSections(scramble_key, &sections, path.c_str())));
  return sections;
}

TEST_F(PackCommandTest, RoundTripOfEveryForm) {
  struct Case {
    std::vector<std::string> options;
    uint32_t key;  // expected scramble key; 0 for plain
    bool tokenised;
    uint8_t flags;
    bool image_beside;
  };
  // The program and its image are too short to gain from compression.
  const Case cases[] = {
      {{"--key", "1A2B3C4D"}, 0x1A2B3C4D, false, kFlagSections, true},
      {{"--plain"}, 0, false, kFlagSections, true},
      {{"--plain", "--no-compress"}, 0, false, kFlagSections, true},
      {{"--source-only", "--key", "1A2B3C4D"}, 0x1A2B3C4D, false, 0, false},
      {{"--plain", "--source-only"}, 0, false, 0, false},
      {{"--key", "ef", "--tokenize"}, 0xEF, true, 0, false},
      {{"--tokenize", "--plain"}, 0, true, 0, false},
      {{"--tokenize", "--no-compress", "--key", "ef"}, 0xEF, true, 0, false},
  };
  // The image beside the source is the one --tokenize stores alone.
  ASSERT_EQ(Scripack({"pack", "--plain", "--tokenize", "-o", "image", "tool.rexx"}).exit_code, 0);
  const std::string own_image = DecodePackedFile(dir_.File("image")).body;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"pack", "-o", "packed"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("tool.rexx");
    ProcessResult pack = Scripack(arguments);
    EXPECT_EQ(pack.exit_code, 0);
    EXPECT_EQ(pack.err, "");
    EXPECT_EQ(pack.out, "");

    DecodedFile decoded = DecodePackedFile(dir_.File("packed"));
    EXPECT_EQ(decoded.scramble_key, c.key);
    EXPECT_EQ(decoded.header.CodeForm, c.tokenised ? 1u : 2u);
    EXPECT_EQ(decoded.body, c.tokenised ? Tokenised(kProgram) : std::string(kProgram));
    RexxCodeExtension extension = DecodeRexxCodeExtension(decoded.header);
    EXPECT_TRUE(extension.marked);
    EXPECT_EQ(extension.flags, c.flags);
    bool compressed = (c.flags & kFlagCompressed) != 0;
    EXPECT_EQ(decoded.header.StoredLength < decoded.body.size(), compressed);

    // The image beside the source: the program's own, recording its hash.
    std::vector<RexxSection> sections = VerifiedSections(dir_.File("packed"), c.key);
    ASSERT_EQ(sections.size(), c.image_beside ? 1u : 0u);
    if (c.image_beside) {
      const RexxSectionEntry& entry = sections[0].entry;
      EXPECT_EQ(entry.kind, kSectionImage);
      EXPECT_EQ(entry.code_form, kCodeFormTokenized);
      EXPECT_EQ(entry.name, "");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(sections[0].bytes.get()),
                            sections[0].length),
                own_image);
      EXPECT_EQ(entry.origin_hash, extension.hash);
      EXPECT_EQ(entry.flags, 0);
    }

    ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH, dir_.File("packed"), "you"}});
    EXPECT_EQ(run.out, "Hello, you\n");
    EXPECT_EQ(run.exit_code, 5);
  }
}

// A program long enough to gain: it and its image are stored compressed,
// unless --no-compress says otherwise, and run the same either way.
TEST_F(PackCommandTest, LongProgramAndItsImageAreCompressed) {
  std::string program = "parse arg who\n";
  for (int i = 0; i < 400; ++i) {
    program += "x." + std::to_string(i) + " = 'line " + std::to_string(i) + "'\n";
  }
  program += "say 'Hello,' who x.399\nreturn 5\n";
  WriteFile(dir_.File("long.rexx"), program);
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    std::vector<std::string> arguments = {"pack", "--key", "5", "-o", "packed", "long.rexx"};
    if (!compress) arguments.insert(arguments.begin() + 1, "--no-compress");
    ASSERT_EQ(Scripack(arguments).exit_code, 0);
    DecodedFile decoded = DecodePackedFile(dir_.File("packed"));
    EXPECT_EQ(decoded.body, program);
    uint8_t compressed = compress ? kFlagCompressed : 0;
    EXPECT_EQ(DecodeRexxCodeExtension(decoded.header).flags, kFlagSections | compressed);
    std::vector<RexxSection> sections = VerifiedSections(dir_.File("packed"), 5);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].entry.flags, compressed);
    ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH, dir_.File("packed"), "you"}});
    EXPECT_EQ(run.out, "Hello, you line 399\n");
    EXPECT_EQ(run.exit_code, 5);
  }
}

TEST_F(PackCommandTest, RandomKeyIsPrintedOnceAndExtractsTheProgram) {
  ProcessResult pack = Scripack({"pack", "tool.rexx"});
  ASSERT_EQ(pack.exit_code, 0);
  unsigned key = 0;
  char rest[64] = "";
  ASSERT_EQ(std::sscanf(pack.err.c_str(), "scripack: scramble key 0x%8X%63[^\n]", &key, rest), 2)
      << pack.err;
  EXPECT_EQ(pack.err, "scripack: scramble key 0x" + pack.err.substr(25, 8) +
                          " (keep it to extract the program)\n");
  EXPECT_EQ(std::string(rest), " (keep it to extract the program)");
  EXPECT_EQ(pack.err.substr(25, 8).find_first_of("abcdef"), std::string::npos);
  EXPECT_NE(key, 0u);
  EXPECT_LT(key, 0xF0000000u);

  // The default output is the program's name without its ending.
  EXPECT_THAT(ListDirectory(dir_.path()), ElementsAre("tool", "tool.rexx"));
  EXPECT_EQ(DecodePackedFile(dir_.File("tool")).scramble_key, key);

  // The one extraction through the real runtime: it pauses 30 seconds.
  std::string full_path = ResolveProgramPath(dir_.File("tool"), "/", nullptr);
  char value[16];
  std::snprintf(value, sizeof value, "%X", key);
  Command extract{{SCRIPACK_RUN_PATH, full_path}};
  extract.working_directory = dir_.path();
  extract.extra_environment = {ExtractRequestName(full_path.c_str()) + "=" + value};
  ProcessResult run = RunProcess(extract);
  EXPECT_EQ(run.exit_code, 1018 & 0xFF);
  EXPECT_EQ(ReadFile(dir_.File("BOOTSTRP.OUT")), kProgram);
}

TEST_F(PackCommandTest, SourceDateEpochMakesPacksReproducible) {
  const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=1700000000"};
  for (const char* output : {"first", "second"}) {
    EXPECT_EQ(Scripack({"pack", "--key", "77", "--tokenize", "-o", output, "tool.rexx"}, epoch)
                  .exit_code,
              0);
  }
  std::string first = ReadFile(dir_.File("first"));
  EXPECT_EQ(first, ReadFile(dir_.File("second")));
  EXPECT_EQ(DecodePackedFile(dir_.File("first")).header.Stamp, 1700000000u);

  // Without it the stamp is the time of packing.
  ASSERT_EQ(Scripack({"pack", "--plain", "-o", "now", "tool.rexx"}).exit_code, 0);
  EXPECT_NEAR(static_cast<double>(DecodePackedFile(dir_.File("now")).header.Stamp),
              static_cast<double>(time(nullptr)), 10.0);
}

// In a chroot or sandbox without /proc the producer still finds its own file
// to tokenise in a fresh process, and packs the same bytes.
TEST_F(PackCommandTest, PacksTheSameBytesWithoutProc) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc needs a mount namespace (root)";
#ifdef SCRIPACK_SANITIZED
  GTEST_SKIP() << "the sanitizers' own run time reads /proc";
#endif
  const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=1700000000"};
  ASSERT_EQ(Scripack({"pack", "--key", "77", "-o", "with", "tool.rexx"}, epoch).exit_code, 0);
  Command command = ScripackCommand({"pack", "--key", "77", "-o", "without", "tool.rexx"},
                                    dir_.path());
  command.argv.insert(command.argv.begin(),
                      {"unshare", "-m", "sh", "-c",
                       "mount -t tmpfs none /proc && test ! -e /proc/self && exec \"$@\"", "sh"});
  command.extra_environment.push_back(epoch[0]);
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFile(dir_.File("without")), ReadFile(dir_.File("with")));
}

TEST_F(PackCommandTest, TokenisingAProgramThatCallsSourcelineWarns) {
  const std::string warning =
      "scripack: warning: 'lines.rexx' calls sourceline(), which fails once tokenised: the image "
      "keeps no source lines\n";
  struct Case {
    std::string program;
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {"say sourceline(1)\nreturn 0\n", {"--tokenize"}, warning},
      {"n = SourceLine()\nreturn n\n", {"--tokenize"}, warning},
      {"say sourceline(1)\nreturn 0\n", {}, ""},
      {"say 'source line'\nreturn 0\n", {"--tokenize"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + ::testing::PrintToString(c.options));
    WriteFile(dir_.File("lines.rexx"), c.program);
    std::vector<std::string> arguments = {"pack", "--plain", "-o", "lines"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("lines.rexx");
    ProcessResult pack = Scripack(arguments);
    EXPECT_EQ(pack.exit_code, 0);
    EXPECT_EQ(pack.err, c.err);
    EXPECT_EQ(DecodePackedFile(dir_.File("lines")).header.CodeForm,
              c.options.empty() ? kCodeFormSource : kCodeFormTokenized);
  }
}

TEST_F(PackCommandTest, OutputIsExecutableLessTheUmaskAndReplacesAnOldFile) {
  WriteFile(dir_.File("out"), "old", 0600);
  const std::pair<const char*, mode_t> cases[] = {{"022", 0755}, {"077", 0700}, {"002", 0755}};
  for (const auto& [mask, mode] : cases) {
    SCOPED_TRACE(mask);
    Command command{{"sh", "-c", std::string("umask ") + mask + "; exec \"$0\" \"$@\"",
                     SCRIPACK_PATH, "pack", "--plain", "-o", "out", "tool.rexx"}};
    command.working_directory = dir_.path();
    ASSERT_EQ(RunProcess(command).exit_code, 0);
    struct stat info;
    ASSERT_EQ(stat(dir_.File("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  EXPECT_EQ(DecodePackedFile(dir_.File("out")).body, kProgram);
  EXPECT_THAT(ListDirectory(dir_.path()), ElementsAre("out", "tool.rexx"));
}

TEST_F(PackCommandTest, RefusalsLeaveNothingBehind) {
  WriteFile(dir_.File("out"), "precious");
  WriteFile(dir_.File("empty.rexx"), "");
  WriteFile(dir_.File("tool"), kProgram);
  WriteFile(dir_.File("bad.rexx"), "say 'unclosed\n");
  WriteFile(dir_.File("Report.rexx"), "return 1\n");
  WriteFile(dir_.File("report.cmd"), "return 2\n");
  WriteFile(dir_.File("TOOL.cmd"), "return 3\n");
  mkdir(dir_.File("adir").c_str(), 0755);
  mkfifo(dir_.File("fifo.rexx").c_str(), 0644);  // opening it for reading would wait for a writer
  WriteFile(dir_.File("nul.rexx"), std::string("say 'a'\nsay 'b\0c'\n\0", 18));
  WriteFile(dir_.File("nul1.rexx"), std::string("\0", 1));
  // A sparse file one byte too large for a container.
  WriteFile(dir_.File("big.rexx"), "");
  ASSERT_EQ(truncate(dir_.File("big.rexx").c_str(), 4294967196LL), 0);

  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exit_code;
    std::string err;
  };
  const std::string see_help = " (see scripack --help)\n";
  const Case cases[] = {
      {{"pack", "-o", "out", "missing.rexx"}, {}, 1,
       "scripack: cannot read 'missing.rexx': No such file or directory\n"},
      {{"pack", "-o", "out", "empty.rexx"}, {}, 1,
       "scripack: 'empty.rexx' is empty: there is no program to pack\n"},
      {{"pack", "-o", "out", "adir"}, {}, 1, "scripack: cannot read 'adir': Is a directory\n"},
      {{"pack", "-o", "out", "fifo.rexx"}, {}, 1,
       "scripack: cannot read 'fifo.rexx': not a regular file\n"},
      {{"pack", "-o", "out", "nul.rexx"}, {}, 1,
       "scripack: 'nul.rexx' has a zero byte at line 2, column 7: a REXX program is text\n"},
      {{"pack", "-o", "out", "--tokenize", "nul1.rexx"}, {}, 1,
       "scripack: 'nul1.rexx' has a zero byte at line 1, column 1: a REXX program is text\n"},
      {{"pack", "-o", "out", "big.rexx"}, {}, 1,
       "scripack: 'big.rexx' is too large to pack: 4294967196 bytes, at most 4294967195\n"},
      {{"pack", "-o", "out", "--key", "12345678Z", "tool.rexx"}, {}, 2,
       "scripack: bad key '12345678Z': expected 1 to 8 hexadecimal digits" + see_help},
      {{"pack", "-o", "out", "--key", "F0000000", "tool.rexx"}, {}, 2,
       "scripack: key 'F0000000' cannot be used: a key must be non-zero and below 0xF0000000" +
           see_help},
      {{"pack", "-o", "out", "--key", "1", "--plain", "tool.rexx"}, {}, 2,
       "scripack: --key and --plain cannot be used together" + see_help},
      {{"pack", "tool"}, {}, 2,
       "scripack: refusing to overwrite the program 'tool' with its packed file: name the output "
       "with -o\n"},
      {{"pack", "-o", "./tool.rexx", "tool.rexx"}, {}, 2,
       "scripack: refusing to overwrite the program 'tool.rexx' with its packed file: name "
       "another output with -o\n"},
      {{"pack", "--output=tool.rexx", "tool.rexx"}, {}, 2,
       "scripack: refusing to overwrite the program 'tool.rexx' with its packed file: name "
       "another output with --output\n"},
      {{"pack", "-o", "out", "--runtime", "scripack-run", "tool.rexx"}, {}, 2,
       "scripack: runtime 'scripack-run' is not an absolute path\n"},
      {{"pack", "-o", "out", "--runtime", "/usr/local/bin/scripack-run", "tool.rexx"}, {}, 2,
       "scripack: runtime '/usr/local/bin/scripack-run' is too long to be recorded: at most 23 "
       "bytes fit\n"},
      {{"pack", "-o", "out", "--tokenize", "bad.rexx"}, {}, 1,
       "Error 6 running \"bad.rexx\", line 1: Unmatched \"/*\" or quote\n"
       "Error 6.2: Unmatched single quote (')\n"
       "scripack: cannot tokenise 'bad.rexx': the interpreter's report is above\n"},
      {{"pack", "-o", "out", "tool.rexx", "Report.rexx", "report.cmd"}, {}, 2,
       "scripack: routines 'Report.rexx' and 'report.cmd' have the same name (names are compared "
       "without case and extension)\n"},
      {{"pack", "-o", "out", "tool.rexx", "./TOOL.cmd"}, {}, 2,
       "scripack: routine './TOOL.cmd' has the name of the main program 'tool.rexx': a call to "
       "'TOOL' could not tell them apart\n"},
      {{"pack", "-o", "./Report.rexx", "tool.rexx", "Report.rexx"}, {}, 2,
       "scripack: refusing to overwrite the routine 'Report.rexx' with the packed file: name "
       "another output with -o\n"},
      {{"pack", "-o", "out", "tool.rexx", "missing.rexx"}, {}, 1,
       "scripack: cannot read 'missing.rexx': No such file or directory\n"},
      {{"pack", "-o", "out", "tool.rexx", "Report.rexx", "bad.rexx"}, {}, 1,
       "Error 6 running \"bad.rexx\", line 1: Unmatched \"/*\" or quote\n"
       "Error 6.2: Unmatched single quote (')\n"
       "scripack: routine 'bad.rexx' does not parse: the interpreter's report is above\n"},
      {{"pack", "-o", "out", "tool.rexx"}, {"SOURCE_DATE_EPOCH=yesterday"}, 1,
       "scripack: SOURCE_DATE_EPOCH 'yesterday' is not a number of seconds from 0 to "
       "4294967295\n"},
      {{"pack", "-o", "nodir/out", "tool.rexx"}, {}, 1,
       "scripack: cannot write 'nodir/out': No such file or directory\n"},
      {{"pack", "-o", "adir", "tool.rexx"}, {}, 1, "scripack: cannot write 'adir': Is a directory\n"},
      {{"pack", "--plain", "-o", "adir/", "tool.rexx"}, {}, 1,
       "scripack: cannot write 'adir/': Is a directory\n"},
      {{"pack", "-o", "out", "--frobnicate", "tool.rexx"}, {}, 2,
       "scripack: unknown option '--frobnicate' for pack" + see_help},
  };
  const std::vector<std::string> before = ListDirectory(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProcessResult run = Scripack(c.arguments, c.environment);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ListDirectory(dir_.path()), before);
    EXPECT_TRUE(ListDirectory(dir_.File("adir")).empty());
    EXPECT_EQ(ReadFile(dir_.File("out")), "precious");
    EXPECT_EQ(ReadFile(dir_.File("tool")), kProgram);
  }
}

// Mistakes that still give a file, said when packing: a runtime path that
// leads to no executable file here, a routine no call can reach.
TEST_F(PackCommandTest, WarnsOfWhatWillNotWorkWhereItRuns) {
  WriteFile(dir_.File("UPPER.rexx"), "return 'mine'\n");
  WriteFile(dir_.File("changestr.rexx"), "return 'mine'\n");
  WriteFile(dir_.File("trim.rexx"), "return 'mine'\n");  // an extension OPTIONS must turn on
  WriteFile(dir_.File("report.rexx"), "return 'mine'\n");
  const std::string later = ": the packed file will not start unless it exists where it runs\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"--runtime", "/no/such/run", "tool.rexx"},
       "scripack: warning: runtime '/no/such/run' is no executable file here (No such file or "
       "directory)" + later},
      {{"--runtime", "/", "tool.rexx"},
       "scripack: warning: runtime '/' is no executable file here (Is a directory)" + later},
      {{"--runtime", "/dev/null", "tool.rexx"},
       "scripack: warning: runtime '/dev/null' is no executable file here (not a regular file)" +
           later},
      {{"--runtime", "/bin/sh", "tool.rexx"}, ""},
      {{"tool.rexx", "UPPER.rexx", "report.rexx", "./changestr.rexx", "trim.rexx"},
       "scripack: warning: routine 'UPPER.rexx' can never be called: 'UPPER' is the name of a "
       "built-in function, which a call finds first\n"
       "scripack: warning: routine './changestr.rexx' can never be called: 'changestr' is the "
       "name of a built-in function, which a call finds first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {"pack", "--plain", "-o", "packed"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProcessResult pack = Scripack(arguments);
    EXPECT_EQ(pack.exit_code, 0);
    EXPECT_EQ(pack.err, c.err);
    EXPECT_EQ(DecodePackedFile(dir_.File("packed")).body, kProgram);
  }
}

// Past a file-size limit the write fails with a message, instead of the
// signal ending the producer silently, and its temporary file is removed.
TEST_F(PackCommandTest, AFileSizeLimitIsReportedAndLeavesNothingBehind) {
  WriteFile(dir_.File("big.rexx"), "return 0 /*" + std::string(100000, '*') + "*/\n");
  const std::vector<std::string> before = ListDirectory(dir_.path());
  Command command =
      ScripackCommand({"pack", "--plain", "--no-compress", "--source-only", "-o", "big", "big.rexx"},
                      dir_.path());
  command.argv.insert(command.argv.begin(),
                      {"/bin/sh", "-c", "ulimit -f 20 && exec \"$@\"", "sh"});
  ProcessResult run = RunProcess(command);
  EXPECT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "scripack: cannot write 'big': File too large\n");
  EXPECT_EQ(ListDirectory(dir_.path()), before);
}

TEST_F(PackCommandTest, HelpVersionAndMissingCommand) {
  ProcessResult help = Scripack({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out, kUsage);
  EXPECT_EQ(help.err, "");
  ProcessResult version = Scripack({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "scripack 1.0.0\n");
  // After a command too, as --help is.
  for (const char* command : {"pack", "inspect", "binfmt"}) {
    SCOPED_TRACE(command);
    ProcessResult after = Scripack({command, "--version"});
    EXPECT_EQ(after.exit_code, 0);
    EXPECT_EQ(after.out, "scripack 1.0.0\n");
    EXPECT_EQ(after.err, "");
  }
  ProcessResult none = Scripack({});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.err, "scripack: missing command (see scripack --help)\n");
  EXPECT_EQ(none.out, "");
}

}  // namespace
