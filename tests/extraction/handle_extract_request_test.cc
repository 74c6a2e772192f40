// The key holder's request, driven in a child process with the recording
// DosSleep, so that no case waits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "extraction/extract_request.h"
#include "extraction/handle_extract_request.h"
#include "launcher/fatal_error.h"
#include "launcher/launcher.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_platform.h"
#include "tests/support/packed_image.h"
#include "tests/support/reference_models.h"
#include "tests/support/scripack_command.h"

namespace {

// Printed on standard output once the request variable is found, before the key is judged.
const std::string kRequestFound =
    "BOOTSTRP: Runtime v99.283 found Extract request in environment (please wait)...\n";
const std::string kKeyCorrect =
    "BOOTSTRP: Key correct (generating \"BOOTSTRP.OUT\" in current directory)...\n";
// Printed instead of kDataWritten when BOOTSTRP.OUT cannot be opened for writing.
const std::string kCannotOpenOutput = "BOOTSTRP: Could not open \"BOOTSTRP.OUT\"...\n";
const std::string kDataWritten = "BOOTSTRP: Data successfully written...\n";
// Printed instead of kDataWritten when writing fails after the open succeeded.
const std::string kWriteFailed = "BOOTSTRP: Error writing data...\n";
const std::string k1018 =
    "SCRIPACK(1018): Remove environment extraction request to run program\a\n";
// Pause lengths the recording DosSleep should hold: one when the key is accepted, and a second one
// after a refused key.
const std::vector<uint32_t> kOnePause = {30000};
const std::vector<uint32_t> kTwoPauses = {30000, 30000};

// `shown` is the converted value as 0x plus eight upper-case hex digits, for example "0x1A2B3C4E"
// for the value "1A2B3C4E".
std::string WrongKey(const std::string& shown) {
  return "BOOTSTRP: You have specified an incorrect (or invalid) key of \"" + shown + "\"...\n";
}

// lstat does not follow links, so a link to nowhere still counts as existing.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

using Variables = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
  ProcessResult run;
  std::vector<uint32_t> pauses;  // what the child asked DosSleep for
};

// The child's pauses leave through a pipe when it exits, however it exits: a
// pipe is untouched by file-size limits and keeps standard error exact.
int pause_report_fd = -1;

// Registered with atexit in the child. It sends the raw uint32_t pause values, which the parent
// reads back one value at a time; the result of write is not checked.
void ReportPauses() {
  const std::vector<uint32_t>& sleeps = Fake().sleeps;
  ssize_t ignored = write(pause_report_fd, sleeps.data(), sleeps.size() * sizeof(uint32_t));
  (void)ignored;
}

// Runs `body` in a child working in `directory` with `variables` set.
Outcome RunInDirectory(const std::string& directory, const Variables& variables,
                       const std::function<void()>& body) {
  // report[0] is the read end, kept by the parent; report[1] is the write end, used by the child.
  int report[2];
  // If the pipe cannot be made, an empty Outcome is returned and the child never runs.
  if (pipe(report) != 0) return {};
  ProcessResult run = RunInChild([&] {
    // The child drops its copy of the read end, leaving the parent as the only reader.
    close(report[0]);
    pause_report_fd = report[1];
    // Cleared so only the pauses made by `body` are reported, not any the child inherited from the
    // parent's fake.
    Fake().sleeps.clear();
    // Because ReportPauses runs at exit, any normal exit sends the pauses, an exit through
    // EndOnRefusal included. The _exit(126) after a failed chdir skips it and sends none.
    std::atexit(ReportPauses);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // setenv with 1 overwrites any variable already set under the same name.
    for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
    body();
  });
  // The parent closes its own write end. Without this, read would never see end of file and the
  // loop would block after the child exits.
  close(report[1]);
  std::vector<uint32_t> pauses;
  uint32_t pause;
  // Reads whole uint32_t values until end of file; a short read ends the loop.
  while (read(report[0], &pause, sizeof pause) == static_cast<ssize_t>(sizeof pause)) {
    pauses.push_back(pause);
  }
  close(report[0]);
  return {run, pauses};
}

// Checks a normal exit with status 1018 & 0xFF, which is 250, and exactly the 1018 line on
// standard error. If the child died of a signal, the signal number is printed.
void ExpectEndedWith1018(const Outcome& outcome) {
  EXPECT_TRUE(outcome.run.exited) << "signal " << outcome.run.signal;
  EXPECT_EQ(outcome.run.exit_code, 1018 & 0xFF);
  EXPECT_EQ(outcome.run.err, k1018);
}

// A mixed-case full path; kRequestName is its ASCII upper-case form, the variable that makes a
// request.
const char kFullPath[] = "/opt/Tools/my-tool.cmd";
const char kRequestName[] = "/OPT/TOOLS/MY-TOOL.CMD";
// CR LF line ends and a trailing 0x1A byte, so the extracted file is compared byte for byte, not
// as text lines.
const std::string kBody = "/* REXX */\r\nsay 'ran'\r\nreturn 0\n\x1a";

class HandleExtractRequestTest : public ::testing::Test {
 protected:
  // Answers a request under `name` with `value` for kBody scrambled with `key`.
  Outcome Request(const std::string& name, const std::string& value, uint32_t key,
                  const std::string& body = kBody) {
    // Sets `name`=`value` in the child and hands over the body with its length. A refusal ends the
    // child through EndOnRefusal.
    return RunInDirectory(dir_.path(), {{name, value}}, [&] {
      EndOnRefusal(HandleExtractRequest(kFullPath, reinterpret_cast<const uint8_t*>(body.data()),
                                        static_cast<uint32_t>(body.size()), key));
    });
  }

  // The fixed output name in the test directory.
  std::string Output() const { return dir_.File("BOOTSTRP.OUT"); }

  TempDir dir_;
};

// Only a-z change. The characters just outside the letter ranges (@ [ ` { ~), digits, spaces and
// UTF-8 bytes stay as they are, and a 4000-letter directory is not cut.
TEST(ExtractRequestNameTest, UpperCasesOnlyTheAsciiLettersOfTheWholePath) {
  struct Case {
    std::string full_path;
    std::string name;
  };
  std::string long_path = "/" + std::string(4000, 'a') + "/tool";
  for (const Case& c :
       {Case{"/opt/Tools/my-tool.cmd", "/OPT/TOOLS/MY-TOOL.CMD"},
        Case{"/srv/a_z@[`{~09/x y", "/SRV/A_Z@[`{~09/X Y"},
        Case{"/tmp/caf\xc3\xa9/\xe4\xb8\x80tool", "/TMP/CAF\xc3\xa9/\xe4\xb8\x80TOOL"},
        Case{long_path, "/" + std::string(4000, 'A') + "/TOOL"}}) {
    // Only the first 40 characters are traced, so the long-path case stays readable.
    SCOPED_TRACE(c.full_path.substr(0, 40));
    EXPECT_EQ(ExtractRequestName(c.full_path.c_str()), c.name);
  }
}

// The value is read as hex: leading whitespace, an optional sign, an optional 0x, then digits
// until a non-hex character. Nine or more digits saturate at 0xFFFFFFFF, and a minus wraps modulo
// 2^32. For example, -E5D4C3B3 gives 0x100000000 - 0xE5D4C3B3 = 0x1A2B3C4D, and -5 gives
// 0xFFFFFFFB. "1A2B 3C4D" stops at the space, giving 0x1A2B.
TEST_F(HandleExtractRequestTest, ValueIsJudgedAgainstTheKeyByItsHexadecimalDigits) {
  struct Case {
    uint32_t key;
    const char* value;
    const char* rejected_as;  // what the wrong-key line shows; null when the value is accepted
  };
  const Case cases[] = {
      {0x1A2B3C4D, "1A2B3C4D", nullptr},
      {0x1A2B3C4D, "1a2b3c4d", nullptr},
      {0x1A2B3C4D, " \t\n 0x1a2B3c4Dg and more", nullptr},
      {0x1A2B3C4D, "+0X1A2B3C4D", nullptr},
      {0x1A2B3C4D, "0001A2B3C4D", nullptr},    // leading zeros still fit 32 bits
      {0x1A2B3C4D, "-E5D4C3B3", nullptr},      // negated modulo 2^32
      {0x1A2B3C4D, "1A2B3C4E", "0x1A2B3C4E"},
      {0x1A2B3C4D, "1A2B3C4", "0x01A2B3C4"},
      {0x1A2B3C4D, "1A2B 3C4D", "0x00001A2B"},
      {0x1A2B3C4D, "11A2B3C4D", "0xFFFFFFFF"},  // nine digits
      {0x1A2B3C4D, "-11A2B3C4D", "0xFFFFFFFF"},
      {0x1A2B3C4D, "1000000000000000000000000000000000", "0xFFFFFFFF"},
      {0x1A2B3C4D, "-1", "0xFFFFFFFF"},
      {0x1A2B3C4D, "-5", "0xFFFFFFFB"},
      {0x1A2B3C4D, "", "0x00000000"},
      {0x1A2B3C4D, "0xg1A2B3C4D", "0x00000000"},  // "0x" without a digit after it
      {0x1A2B3C4D, "- 1A2B3C4D", "0x00000000"},
      // A body stored plain: everything that converts to 0 is its key.
      {0, "", nullptr},
      {0, "zzz", nullptr},
      {0, "0x", nullptr},
      {0, "-0", nullptr},
      {0, "   0", nullptr},
      {0, "1", "0x00000001"},
      // At or above the ceiling nothing is accepted, not even the key.
      {0xEFFFFFFF, "EFFFFFFF", nullptr},
      {0xF0000000, "F0000000", "0xF0000000"},
      {0xFFFFFFFF, "FFFFFFFF", "0xFFFFFFFF"},
      {0xFFFFFFFF, "-1", "0xFFFFFFFF"},
      {0xFFFFFFFF, "11A2B3C4D", "0xFFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << std::hex << c.key << " value \"" << c.value
                                      << "\"");
    // Removed first, so a refused case cannot find the previous case's output.
    unlink(Output().c_str());
    Outcome outcome = Request(kRequestName, c.value, c.key);
    ExpectEndedWith1018(outcome);
    // Accepted: three lines, a single pause and the body written. Refused: the wrong-key line, a
    // second pause and no file at all.
    if (c.rejected_as == nullptr) {
      EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kDataWritten);
      EXPECT_EQ(outcome.pauses, kOnePause);
      EXPECT_EQ(ReadFile(Output()), kBody);
    } else {
      EXPECT_EQ(outcome.run.out, kRequestFound + WrongKey(c.rejected_as));
      EXPECT_EQ(outcome.pauses, kTwoPauses);
      EXPECT_FALSE(Exists(Output()));
    }
  }
}

TEST_F(HandleExtractRequestTest, WithoutARequestReturnsAtOnceSaysNothingAndWaitsNot) {
  // A variable for a different path is no request. The function returns without a message, a pause
  // or an output file.
  Outcome outcome = Request("/OPT/TOOLS/OTHER.CMD", "0", 0);
  EXPECT_EQ(outcome.run.exit_code, 0);  // returned to its caller
  EXPECT_EQ(outcome.run.out, "");
  EXPECT_EQ(outcome.run.err, "");
  EXPECT_TRUE(outcome.pauses.empty());
  EXPECT_FALSE(Exists(Output()));
}

TEST_F(HandleExtractRequestTest, RequestNameIsTheWholePathHoweverLong) {
  // The path is 5 + 300 + 5 = 310 characters long.
  std::string full_path = "/srv/" + std::string(300, 'd') + "/tool";
  std::string name = AsciiUpper(full_path);
  auto request = [&](const std::string& variable) {
    return RunInDirectory(dir_.path(), {{variable, "0"}}, [&] {
      EndOnRefusal(HandleExtractRequest(full_path.c_str(),
                                        reinterpret_cast<const uint8_t*>(kBody.data()),
                                        static_cast<uint32_t>(kBody.size()), 0));
    });
  };

  Outcome whole = request(name);
  ExpectEndedWith1018(whole);
  EXPECT_EQ(whole.run.out, kRequestFound + kKeyCorrect + kDataWritten);
  EXPECT_EQ(ReadFile(Output()), kBody);

  // Cut to 259 characters, the name no longer matches. The request name is compared whole, not up
  // to a fixed length.
  Outcome cut = request(name.substr(0, 259));
  EXPECT_EQ(cut.run.exit_code, 0);
  EXPECT_EQ(cut.run.out, "");
  EXPECT_TRUE(cut.pauses.empty());
}

TEST_F(HandleExtractRequestTest, ExistingRegularOutputIsReplacedByExactlyTheProgram) {
  // 10000 bytes, far longer than kBody. If the old file were only written over from its start, its
  // leftover bytes would show.
  WriteFile(Output(), std::string(10000, 'o'));
  Outcome outcome = Request(kRequestName, "1A2B3C4D", 0x1A2B3C4D);
  ExpectEndedWith1018(outcome);
  EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kDataWritten);
  EXPECT_EQ(ReadFile(Output()), kBody);
}

// Each case places something at BOOTSTRP.OUT that is not a regular file. The key is still
// accepted, then the open fails, with no second pause.
TEST_F(HandleExtractRequestTest, OutputThatCannotBeOpenedIsReportedWithoutASecondPause) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> prepare;
  };
  const Case cases[] = {
      {"link to a file",
       [](const TempDir& d) {
         WriteFile(d.File("target"), "keep me\n");
         symlink("target", d.File("work/BOOTSTRP.OUT").c_str());
       }},
      {"link to nowhere",
       [](const TempDir& d) { symlink("target", d.File("work/BOOTSTRP.OUT").c_str()); }},
      {"directory", [](const TempDir& d) { mkdir(d.File("work/BOOTSTRP.OUT").c_str(), 0755); }},
      // Opening it would wait for a reader forever.
      {"FIFO", [](const TempDir& d) { mkfifo(d.File("work/BOOTSTRP.OUT").c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    // The extraction runs in the subdirectory work, so "target" is made outside the directory it
    // writes to.
    mkdir(d.File("work").c_str(), 0755);
    c.prepare(d);
    // Taken before the run, so the inode and mode compared afterwards show the entry was neither
    // replaced nor changed.
    struct stat before;
    lstat(d.File("work/BOOTSTRP.OUT").c_str(), &before);
    bool had_target = Exists(d.File("target"));

    Outcome outcome = RunInDirectory(d.File("work"), {{kRequestName, "1A2B3C4D"}}, [] {
      EndOnRefusal(HandleExtractRequest(kFullPath, reinterpret_cast<const uint8_t*>(kBody.data()),
                                        static_cast<uint32_t>(kBody.size()), 0x1A2B3C4D));
    });
    ExpectEndedWith1018(outcome);
    EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kCannotOpenOutput);
    EXPECT_EQ(outcome.pauses, kOnePause);

    struct stat after;
    ASSERT_EQ(lstat(d.File("work/BOOTSTRP.OUT").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // For a link, its target text must also be unchanged.
    if (S_ISLNK(after.st_mode)) {
      char link[64] = {};
      readlink(d.File("work/BOOTSTRP.OUT").c_str(), link, sizeof link - 1);
      EXPECT_STREQ(link, "target");
    }
    // A file the link may point to must keep both its existence and its content.
    EXPECT_EQ(Exists(d.File("target")), had_target);
    if (had_target) {
      EXPECT_EQ(ReadFile(d.File("target")), "keep me\n");
    }
  }
}

// What the extraction leaves in its directory: the names and, for each, its
// bytes.
std::vector<std::pair<std::string, std::string>> DirectoryContents(const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const std::string& name : ListDirectory(directory)) {
    contents.emplace_back(name, ReadFile(directory + "/" + name));
  }
  return contents;
}

// RLIMIT_FSIZE caps how large a file may grow in the child, so the write fails partway. A limit of
// 0 refuses even the first bytes.
TEST_F(HandleExtractRequestTest, AFailedWriteIsReportedAndLeavesTheEarlierOutputAsItWas) {
  struct Case {
    rlim_t limit;  // bytes the file may grow to
    std::size_t size;
    bool earlier_output;
  };
  // Below the stream's buffer size as well as far beyond it, with and without
  // an earlier BOOTSTRP.OUT.
  for (const Case& c : {Case{0, 5, true}, Case{10, 100, false}, Case{10000, 70000, true}}) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes, limit " << c.limit);
    unlink(Output().c_str());
    if (c.earlier_output) WriteFile(Output(), "the earlier extraction\n");
    // Names with their contents, taken before and compared after. The equality shows no partial
    // output, no leftover file and an unchanged earlier output.
    auto before = DirectoryContents(dir_.path());
    std::string body(c.size, 'b');
    Outcome outcome = RunInDirectory(dir_.path(), {{kRequestName, "0"}}, [&] {
      // Only the soft limit is lowered, and only in the child; the hard limit stays unlimited.
      rlimit limit{c.limit, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      EndOnRefusal(HandleExtractRequest(kFullPath, reinterpret_cast<const uint8_t*>(body.data()),
                                        static_cast<uint32_t>(body.size()), 0));
    });
    ExpectEndedWith1018(outcome);
    EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kWriteFailed);
    EXPECT_EQ(outcome.pauses, kOnePause);
    EXPECT_EQ(DirectoryContents(dir_.path()), before);
  }
}

// The output is a new file: whatever shared the old one's inode (a hard link,
// another user's file with its owner and mode) keeps its content, and the new
// file has the extracting user's umask mode.
TEST_F(HandleExtractRequestTest, OutputIsANewFileNeverWrittenThroughTheOldOne) {
  WriteFile(dir_.File("other"), "another file's content\n", 0666);
  // A hard link: BOOTSTRP.OUT and "other" share one inode.
  ASSERT_EQ(link(dir_.File("other").c_str(), Output().c_str()), 0);
  ASSERT_EQ(chown(Output().c_str(), 65534, 65534), 0);  // made by "nobody" beforehand
  chmod(Output().c_str(), 0666);

  Outcome outcome = RunInDirectory(dir_.path(), {{kRequestName, "1A2B3C4D"}}, [] {
    // With umask 077, the expected mode 0600 shows the new file's mode comes from the umask, not
    // from the old file's 0666.
    umask(077);
    EndOnRefusal(HandleExtractRequest(kFullPath, reinterpret_cast<const uint8_t*>(kBody.data()),
                                      static_cast<uint32_t>(kBody.size()), 0x1A2B3C4D));
  });
  ExpectEndedWith1018(outcome);
  EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kDataWritten);
  EXPECT_EQ(ReadFile(Output()), kBody);
  EXPECT_EQ(ReadFile(dir_.File("other")), "another file's content\n");
  struct stat info;
  ASSERT_EQ(stat(Output().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, getuid());
  // A link count of 1 shows the output is a fresh inode, no longer shared with "other".
  EXPECT_EQ(info.st_nlink, 1u);
  // Only these two names remain, so nothing else is left behind in the directory.
  EXPECT_EQ(ListDirectory(dir_.path()), (std::vector<std::string>{"BOOTSTRP.OUT", "other"}));
}

// The whole run sequence, with the program information and pauses stood in.
class ExtractionRunTest : public ::testing::Test {
 protected:
  // Named Tool.cmd, with lower-case letters, so its upper-case request name differs from the path.
  // SetFakeProgram makes the fake platform give this path for the running program.
  std::string Pack(const PackedImage& image) {
    std::string path = dir_.File("Tool.cmd");
    WriteFile(path, SerializePackedImage(image), 0755);
    SetFakeProgram(path, "");
    return path;
  }

  Outcome Run(const Variables& variables) {
    // The whole run sequence runs in the child, and its return value becomes the exit status.
    return RunInDirectory(dir_.path(), variables, [] { std::exit(RunRexxExe(kExeVersion)); });
  }

  std::string Output() const { return dir_.File("BOOTSTRP.OUT"); }

  TempDir dir_;
};

TEST_F(ExtractionRunTest, ExtractedFileIsByteForByteTheProgramThatWasPacked) {
  // Control bytes, high bytes, a zero byte and 5000 bytes after it, so any copy that stops at a
  // zero byte or changes bytes would show.
  std::string program = "say 'ran'\r\nreturn 0 /* \x01\x7f\x80\xff\t */";
  program += std::string(1, '\0') + std::string(5000, 'x');
  struct Case {
    uint32_t key;
    const char* value;
  };
  // Key 0 with an empty value is the body stored plain; an empty value converts to 0.
  for (const Case& c : {Case{0x0BADC0DE, "0BADC0DE"}, Case{0, ""}}) {
    SCOPED_TRACE(c.value);
    unlink(Output().c_str());
    std::string path = Pack(MakePackedImage(program, c.key));
    Outcome outcome = Run({{AsciiUpper(path), c.value}});
    ExpectEndedWith1018(outcome);
    EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kDataWritten);  // the program never ran
    EXPECT_EQ(outcome.pauses, kOnePause);
    EXPECT_EQ(ReadFile(Output()), program);
  }
}

TEST_F(ExtractionRunTest, NameWithLowerCaseLettersIsNoRequestAndTheProgramRuns) {
  std::string path = Pack(MakePackedImage("say 'ran'; return 7", 0x0BADC0DE));
  // The upper-case path with its last 'T', the one in TOOL, set back to 't', so the name is one
  // letter away from a request.
  std::string one_lower = AsciiUpper(path);
  one_lower[one_lower.rfind('T')] = 't';
  // Neither the path as written nor the name with one lower-case letter makes a request.
  for (const std::string& name : {path, one_lower}) {
    SCOPED_TRACE(name);
    Outcome outcome = Run({{name, "0BADC0DE"}});
    EXPECT_EQ(outcome.run.exit_code, 7);
    EXPECT_EQ(outcome.run.out, "ran\n");
    EXPECT_EQ(outcome.run.err, "");
    EXPECT_TRUE(outcome.pauses.empty());
    EXPECT_FALSE(Exists(Output()));
  }
}

TEST_F(ExtractionRunTest, DamagedBodyWithARequestEndsWith1015BeforeAnyMessage) {
  PackedImage image = MakePackedImage("say 'ran'; return 7", 0x0BADC0DE);
  // One bit of the stored body is flipped. The damage ends the run with 1015 before any request
  // message or pause.
  image.stored_body[3] ^= 0x20;
  std::string path = Pack(image);
  Outcome outcome = Run({{AsciiUpper(path), "0BADC0DE"}});
  EXPECT_EQ(outcome.run.exit_code, 1015 & 0xFF);
  EXPECT_EQ(outcome.run.err, "SCRIPACK(1015): Runtime Corruption Detected\a\n");
  EXPECT_EQ(outcome.run.out, "");
  EXPECT_TRUE(outcome.pauses.empty());
  EXPECT_FALSE(Exists(Output()));
}

}  // namespace

namespace {

// Each routine is written to BOOTSTRP.OUT.<name> with its name's case kept, after the program and
// in the order given. A name with a slash is skipped with a message.
TEST_F(HandleExtractRequestTest, AnAcceptedKeyWritesEachRoutineBesideTheProgram) {
  const std::string first = "return arg(1) * 2\n";
  const std::string second = "say 'second'\n";
  auto routine = [](const char* name, const std::string& code) {
    // The routine points into `code` without copying it; `first` and `second` outlive the vector.
    return BundledRoutine{name, kCodeFormSource, reinterpret_cast<const uint8_t*>(code.data()),
                          static_cast<uint32_t>(code.size())};
  };
  std::vector<BundledRoutine> routines = {routine("twice", first), routine("Second", second),
                                          routine("../escape", first)};
  // An existing routine file holding "old", which must end up holding exactly `first`.
  WriteFile(dir_.File("BOOTSTRP.OUT.twice"), "old");
  Outcome outcome = RunInDirectory(dir_.path(), {{kRequestName, "1234"}}, [&] {
    EndOnRefusal(HandleExtractRequest(kFullPath, reinterpret_cast<const uint8_t*>(kBody.data()),
                                      static_cast<uint32_t>(kBody.size()), 0x1234, routines));
  });
  ExpectEndedWith1018(outcome);
  EXPECT_EQ(outcome.run.out, kRequestFound + kKeyCorrect + kDataWritten +
                                 "BOOTSTRP: Routine written to \"BOOTSTRP.OUT.twice\"...\n"
                                 "BOOTSTRP: Routine written to \"BOOTSTRP.OUT.Second\"...\n"
                                 "BOOTSTRP: Routine name cannot name a file, skipped...\n");
  EXPECT_EQ(ReadFile(Output()), kBody);
  EXPECT_EQ(ReadFile(dir_.File("BOOTSTRP.OUT.twice")), first);
  EXPECT_EQ(ReadFile(dir_.File("BOOTSTRP.OUT.Second")), second);

  // A wrong key writes none of them.
  TempDir other;
  // A separate, empty directory, so any file the refused run wrote would show as existing.
  Outcome refused = RunInDirectory(other.path(), {{kRequestName, "1235"}}, [&] {
    EndOnRefusal(HandleExtractRequest(kFullPath, reinterpret_cast<const uint8_t*>(kBody.data()),
                                      static_cast<uint32_t>(kBody.size()), 0x1234, routines));
  });
  ExpectEndedWith1018(refused);
  EXPECT_FALSE(Exists(other.File("BOOTSTRP.OUT")));
  EXPECT_FALSE(Exists(other.File("BOOTSTRP.OUT.twice")));
}

TEST(RoutineExtractFileNameTest, RefusesNamesThatLeaveTheDirectory) {
  // The name is appended to "BOOTSTRP.OUT.". ".." becomes "BOOTSTRP.OUT...", a plain name in the
  // same directory. A slash, an embedded zero byte or an empty name gives an empty result, meaning
  // no file.
  EXPECT_EQ(RoutineExtractFileName("report"), "BOOTSTRP.OUT.report");
  EXPECT_EQ(RoutineExtractFileName(".."), "BOOTSTRP.OUT...");
  EXPECT_EQ(RoutineExtractFileName("a/b"), "");
  EXPECT_EQ(RoutineExtractFileName(std::string("a\0b", 3)), "");
  EXPECT_EQ(RoutineExtractFileName(""), "");
}

}  // namespace
