// The bytes scripack writes: the stub line that is also the MZ header, the LX
// header, the container, and nothing behind it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_config.h"
#include "container/byte_order.h"
#include "container/checksum.h"
#include "container/code_hash.h"
#include "container/exe_headers.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "container/scramble.h"
#include "execution/packed_program.h"
#include "producer/binfmt.h"
#include "producer/packed_file.h"
#include "producer/stub.h"
#include "producer/tokenize.h"
#include "tests/support/child_process.h"

namespace {

// Points into the file's bytes at offset so the LoadLe readers can decode a little-endian field
// there; the caller keeps offset plus the field's width within the file.
const uint8_t* At(const std::string& file, std::size_t offset) {
  return reinterpret_cast<const uint8_t*>(file.data()) + offset;
}

// Fills a PackedContents with the code and its form; marked and compress default to true, the form
// most tests pack, and the routine sections stay empty unless a test sets them.
PackedContents Contents(const std::string& code, uint32_t code_form, bool marked = true,
                        bool compress = true) {
  PackedContents contents;
  contents.code = code;
  contents.code_form = code_form;
  contents.marked = marked;
  contents.compress = compress;
  return contents;
}

// An empty runtime name makes BuildStub write the default stub that looks up scripack-run on PATH;
// a failure is recorded as a test failure and the empty stub is returned.
std::string DefaultStub() {
  std::string stub, error;
  EXPECT_TRUE(BuildStub("", &stub, &error)) << error;
  return stub;
}

TEST(StubTest, DefaultStubFindsTheRuntimeOnPath) {
  EXPECT_EQ(DefaultStub(), "MZ=${MZ-};_0=$_ exec scripack-run \"$0\" \"$@\";exit\n");
}

TEST(StubTest, RuntimePathIsRecordedOnlyWhenSafeAndShortEnough) {
  struct Case {
    std::string runtime;
    std::string error;  // empty: accepted
  };
  const std::string longest = "/opt/sp-1.0/bin/sp_run+";  // 23 bytes
  const Case cases[] = {
      {longest, ""},
      {"/usr/local/bin/scripack-run", "runtime '/usr/local/bin/scripack-run' is too long to be "
                                      "recorded: at most 23 bytes fit"},
      {longest + "y", "runtime '" + longest + "y' is too long to be recorded: at most 23 bytes fit"},
      {"bin/scripack-run", "runtime 'bin/scripack-run' is not an absolute path"},
      {"/a b", "runtime '/a b' cannot be recorded: only letters, digits and / . _ + , - may "
               "appear in it"},
      {"/a$b", "runtime '/a$b' cannot be recorded: only letters, digits and / . _ + , - may "
               "appear in it"},
      {"/a\"b", "runtime '/a\"b' cannot be recorded: only letters, digits and / . _ + , - may "
                "appear in it"},
      {"/a;b", "runtime '/a;b' cannot be recorded: only letters, digits and / . _ + , - may "
               "appear in it"},
      {"/a\nb", "runtime '/a\nb' cannot be recorded: only letters, digits and / . _ + , - may "
                "appear in it"},
  };
  // BuildStub's result must equal whether an error was expected, and the message must match even
  // when it is empty, so an accepted runtime leaves the error string untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime);
    std::string stub, error;
    EXPECT_EQ(BuildStub(c.runtime, &stub, &error), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(stub, "MZ=${MZ-};_0=$_ exec " + c.runtime + " \"$0\" \"$@\";exit\n");
      // The stub's fixed parts are 21 bytes before the runtime and 16 after it, so the 23-byte
      // longest runtime gives 21 + 23 + 16 = 60 bytes with the newline at 0x3B, just before the
      // 32-bit field at 0x3C; one byte more would run into that field.
      EXPECT_EQ(stub.size() - 1, 0x3Bu);  // the newline's offset
    }
  }
}

TEST(PackedFileTest, LayoutOfEveryHeaderUnmarked) {
  const std::string program = "say 'hi'; return 0";
  const uint32_t n = static_cast<uint32_t>(program.size());
  std::string file = BuildPackedFile(DefaultStub(), Contents(program, kCodeFormSource, false),
                                     0x1234567, 1700000000);

  // Expected size: stub and zeros up to 0x3C, the field there, the LX header from 0x40 up to 0xE0,
  // then the 52-byte code header and the 18 program bytes, stored at their full length here.
  ASSERT_EQ(file.size(), 0xE0 + 52 + program.size());
  std::string stub = DefaultStub();
  EXPECT_EQ(file.substr(0, stub.size()), stub);
  // The default stub is 21 + 12 + 16 = 49 bytes, so 11 zero bytes fill the gap before 0x3C.
  EXPECT_EQ(file.substr(stub.size(), 0x3C - stub.size()), std::string(0x3C - stub.size(), '\0'));
  // The field at 0x3C points at the LX header, which starts at 0x40.
  EXPECT_EQ(LoadLe32(At(file, 0x3C)), 0x40u);

  const std::size_t lx = 0x40;
  EXPECT_EQ(file.substr(lx, 2), "LX");
  EXPECT_EQ(file[lx + kLxByteOrderOffset], 0);
  EXPECT_EQ(file[lx + kLxWordOrderOffset], 0);
  EXPECT_EQ(LoadLe32(At(file, lx + kLxFormatLevelOffset)), 0u);
  EXPECT_EQ(LoadLe16(At(file, lx + kLxCpuTypeOffset)), 2u);
  EXPECT_EQ(LoadLe16(At(file, lx + kLxOsTypeOffset)), 1u);
  // The debug-info fields locate the container: it starts at 0xE0 and runs for the 52-byte header
  // plus the body, here 70 bytes, to the end of the file.
  EXPECT_EQ(LoadLe32(At(file, lx + kLxDebugInfoOffset)), 0xE0u);
  EXPECT_EQ(LoadLe32(At(file, lx + kLxDebugInfoLength)), 52 + n);

  const std::size_t code = 0xE0;
  EXPECT_EQ(file.substr(code, 2), "\xC5\x24");
  EXPECT_EQ(LoadLe16(At(file, code + kHeaderLengthOffset)), 52u);
  EXPECT_EQ(LoadLe32(At(file, code + kStoredLengthOffset)), n);
  EXPECT_EQ(LoadLe32(At(file, code + kExpandedLengthOffset)), n);
  // kCodeFormSource is written as 2, and kCodeFormTokenized as 1 in the next test.
  EXPECT_EQ(LoadLe32(At(file, code + kCodeFormOffset)), 2u);
  // The stamp is the last argument given to BuildPackedFile.
  EXPECT_EQ(LoadLe32(At(file, code + kStampOffset)), 1700000000u);
  EXPECT_EQ(LoadLe32(At(file, code + kChecksumOffset)),
            RexxCodeChecksum(reinterpret_cast<const uint8_t*>(program.data()), n));
  // The key is stored XORed with kKeyConstant, so a zero key leaves kKeyConstant itself, as the
  // next test checks.
  EXPECT_EQ(LoadLe32(At(file, code + kKeyFieldOffset)), 0x1234567u ^ kKeyConstant);
  // Unmarked, all 24 reserved bytes stay zero; a marked file fills them with the 8-byte marker and
  // the 16-byte hash.
  EXPECT_EQ(file.substr(code + kReservedOffset, 24), std::string(24, '\0'));

  std::string body = file.substr(code + 52);
  std::string scrambled = program;
  // Scrambling the plain program with the same key must reproduce the stored body, and the body
  // must differ from the plain text, so a nonzero key does change these bytes.
  ScrambleRexxCode(0x1234567, reinterpret_cast<uint8_t*>(scrambled.data()), n);
  EXPECT_EQ(body, scrambled);
  EXPECT_NE(body, program);
}

// A program too short to gain from compression is stored as it is, behind a
// marker with the hash of the program.
TEST(PackedFileTest, MarkerHoldsVersionFlagsAndHash) {
  const std::string program = "return 1";
  std::string file = BuildPackedFile(DefaultStub(), Contents(program, kCodeFormTokenized), 0, 0);
  const std::size_t reserved = 0xE0 + kReservedOffset;
  // With key 0 the key field holds kKeyConstant and the stored body is the plain text, as the last
  // check shows.
  EXPECT_EQ(LoadLe32(At(file, 0xE0 + kKeyFieldOffset)), kKeyConstant);
  EXPECT_EQ(LoadLe32(At(file, 0xE0 + kCodeFormOffset)), 1u);
  EXPECT_EQ(file.substr(reserved, 8), std::string("SPX\x1A\x01\x00\x00\x00", 8));
  // The hash covers all 8 bytes of "return 1".
  RexxCodeHash hash = HashRexxCode(reinterpret_cast<const uint8_t*>(program.data()), 8);
  EXPECT_EQ(LoadLe64(At(file, reserved + 8)), hash.low);
  EXPECT_EQ(LoadLe64(At(file, reserved + 16)), hash.high);
  EXPECT_EQ(file.substr(0xE0 + 52), "return 1");
}

TEST(PackedFileTest, CompressesWhenSmallerUnlessTurnedOff) {
  const std::string program = std::string(5000, 'x') + "\nreturn 0";
  const auto n = static_cast<uint32_t>(program.size());
  // The program is 5009 bytes, mostly one repeated letter, so compression yields a smaller body
  // and is kept.
  std::string file = BuildPackedFile(DefaultStub(), Contents(program, kCodeFormSource), 0, 0);
  const std::size_t code = 0xE0;
  EXPECT_EQ(static_cast<uint8_t>(file[code + kReservedOffset + kExtensionFlagsOffset]),
            kFlagCompressed);
  EXPECT_EQ(LoadLe32(At(file, code + kExpandedLengthOffset)), n);
  // The stored length is the compressed size and the expanded length the original 5009; the LX
  // debug length then covers header and compressed body to the end of the file.
  EXPECT_EQ(LoadLe32(At(file, code + kStoredLengthOffset)), file.size() - code - 52);
  EXPECT_EQ(file.substr(code + 52), CompressCode(program));
  EXPECT_EQ(LoadLe32(At(file, 0x40 + kLxDebugInfoLength)), file.size() - code);

  // With compress off the flags byte is zero and the body is stored as written; key 0 leaves it
  // unscrambled.
  file = BuildPackedFile(DefaultStub(), Contents(program, kCodeFormSource, true, false), 0, 0);
  EXPECT_EQ(file[code + kReservedOffset + kExtensionFlagsOffset], 0);
  EXPECT_EQ(LoadLe32(At(file, code + kStoredLengthOffset)), n);
  EXPECT_EQ(file.substr(code + 52), program);
}

TEST(PackedFileTest, TheRuntimesLoaderReadsBackEveryForm) {
  TempDir dir;
  std::string image;
  ASSERT_TRUE(TokenizeProgram("t", "say 'x'; return 4", &image));
  const std::string large = std::string(300000, 'y') + image;  // several decoding chunks
  struct Case {
    std::string code;
    uint32_t key;
    uint32_t code_form;
  };
  // The cases cover zero and nonzero keys, one with the top bit set, both code forms, 0xFF bytes
  // with a trailing NUL, and the large body.
  const Case cases[] = {
      {"say 'x'; return 4", 0x2F00D, kCodeFormSource},
      {"say 'x'; return 4", 0, kCodeFormSource},
      {image, 0xEFFFFFFF, kCodeFormTokenized},
      {image, 0, kCodeFormTokenized},
      {std::string(700, '\xFF') + std::string(1, '\0'), 1, kCodeFormSource},
      {large, 0x2F00D, kCodeFormTokenized},
      {large, 0, kCodeFormTokenized},
  };
  for (bool marked : {false, true}) {
    for (bool compress : {false, true}) {
      for (const Case& c : cases) {
        // An unmarked file has only zeros where the flags byte would be, so compression is tried
        // only with the marker.
        if (compress && !marked) continue;
        SCOPED_TRACE(::testing::Message() << "marked " << marked << " compress " << compress
                                          << " key " << c.key << " length " << c.code.size());
        std::string path = dir.File("packed");
        PackedContents contents = Contents(c.code, c.code_form, marked, compress);
        // Marked files also carry one routine section holding the large text, which the loader
        // must return by name; unmarked files carry no sections.
        if (marked) contents.sections = {{kSectionRoutine, kCodeFormSource, "helper", large, {}}};
        WriteFile(path, BuildPackedFile(DefaultStub(), contents, c.key, 0));
        PackedProgram program;
        // OpenPackedProgram must recover the key, the form and the exact body bytes, undoing
        // scrambling and compression.
        ASSERT_TRUE(Passed(OpenPackedProgram(path.c_str(), &program)));
        EXPECT_EQ(program.scramble_key, c.key);
        const RexxCodeHeader& header = program.header;
        const std::vector<RexxSection>& sections = program.sections;
        EXPECT_EQ(header.CodeForm, c.code_form);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(program.body.data()), program.body.length),
                  c.code);
        ASSERT_EQ(sections.size(), marked ? 1u : 0u);
        if (marked) {
          EXPECT_EQ(sections[0].entry.name, "helper");
          EXPECT_EQ(std::string(reinterpret_cast<char*>(sections[0].bytes.get()),
                                sections[0].length),
                    large);
        }
      }
    }
  }
}

TEST(TokenizeTest, RefusesAProgramThatDoesNotTokenise) {
  // In a child, whose standard error holds the interpreter's report; its exit
  // status is the verdict, as an assertion inside the child would be lost.
  ProcessResult run = RunInChild([] {
    std::string image;
    // Inverted so that the child exits 0 only when TokenizeProgram refuses the unclosed quote.
    std::exit(TokenizeProgram("bad.rexx", "say 'x", &image) ? 1 : 0);
  });
  EXPECT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 0) << "the program was tokenised";
  EXPECT_EQ(run.err,
            "Error 6 running \"bad.rexx\", line 1: Unmatched \"/*\" or quote\n"
            "Error 6.2: Unmatched single quote (')\n");
}

TEST(BinfmtTest, RegistrationMatchesEveryStubsLeadNotMzAlone) {
  std::string line, error;
  // The registration line uses ':' to separate its fields, which is why a runtime path holding ':'
  // or a newline is refused below.
  ASSERT_TRUE(BinfmtRegistration("scripack", "/usr/local/bin/scripack-run", &line, &error));
  EXPECT_EQ(line,
            ":scripack:M::\\x4d\\x5a\\x3d\\x24\\x7b\\x4d\\x5a\\x2d\\x7d\\x3b::/usr/local/bin/scripack-run:");
  // Every stub BuildStub writes begins with these 21 bytes, the runtime following them, so a rule
  // matching this lead matches any stub.
  EXPECT_EQ(DefaultStub().compare(0, 21, "MZ=${MZ-};_0=$_ exec "), 0);
  // A relative name, a ':' inside, a newline and an empty name are each refused with the same
  // message.
  for (const char* bad : {"scripack-run", "/a:b", "/a\nb", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(BinfmtRegistration("scripack", bad, &line, &error));
    EXPECT_EQ(error, std::string("runtime '") + bad +
                         "' cannot be registered: it must be an absolute path without ':' or "
                         "newlines");
  }
}

}  // namespace
