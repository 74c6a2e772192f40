// `scripack inspect`: the description of a packed file, never its key, and the
// runtime's own refusal of anything else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "build_config.h"
#include "container/byte_order.h"
#include "container/code_hash.h"
#include "container/packed_layout.h"
#include "platform/program_path.h"
#include "tests/execution/image_variants.h"
#include "tests/support/packed_image.h"
#include "tests/support/reference_models.h"
#include "tests/support/scripack_command.h"

namespace {

// field_offset counts from the container's first byte at kPackedCodeOffset, and the value goes in
// as four little-endian bytes; nothing else in the file is rewritten, checksum included, so a test
// sees how inspect and the runtime treat exactly that one change.
void SetField(std::string& file, std::size_t field_offset, uint32_t value) {
  StoreLe32(reinterpret_cast<uint8_t*>(&file[kPackedCodeOffset + field_offset]), value);
}

// Each test packs or writes a file named tool in its own TempDir and runs inspect there; real_dir_
// supplies the directory as it appears in inspect's file and extraction-request lines.
class InspectCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected's lengths rest on this text: StoredLength and ExpandedLength are its 18 bytes, and
    // the container length of 70 is HeaderLength 52 plus those 18.
    WriteFile(dir_.File("tool.rexx"), "say 'hi'\nreturn 0\n");  // 18 bytes
    real_dir_ = ResolveProgramPath(dir_.path(), "/", nullptr);
  }

  // Options go between `-o tool` and the source name, so every call writes tool, and a later Pack
  // in the same test replaces the file an earlier one wrote.
  void Pack(std::vector<std::string> options) {
    std::vector<std::string> arguments = {"pack", "-o", "tool"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("tool.rexx");
    Command command = ScripackCommand(arguments, dir_.path());
    // Fixing the epoch at 1700000000 is what makes the Stamp line read 2023-11-14 22:13:20 UTC in
    // Expected.
    command.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
    ASSERT_EQ(RunProcess(command).exit_code, 0);
  }

  // A packed file's description; the program is too short to be compressed.
  // A file that does not verify does not say what runs (`stored` empty).
  std::string Expected(const std::string& code_form, const std::string& body,
                       const std::string& checksum, const std::string& hash = "verifies",
                       const std::string& stored = "source alone") {
    // Must match what SetUp writes to tool.rexx byte for byte, since the hash is computed here on
    // its own and compared with what inspect prints.
    const std::string program = "say 'hi'\nreturn 0\n";
    RexxCodeHash program_hash =
        HashRexxCode(reinterpret_cast<const uint8_t*>(program.data()), program.size());
    // 32 hex digits for the two 64-bit halves, high half first, plus the terminating NUL.
    char hash_text[33];
    std::snprintf(hash_text, sizeof hash_text, "%016llx%016llx",
                  static_cast<unsigned long long>(program_hash.high),
                  static_cast<unsigned long long>(program_hash.low));
    // The offsets (e_lfanew 0x40, container at 0xE0) and lengths are fixed in this expectation;
    // only CodeForm, body, checksum, the hash verdict and the stored line vary. The extraction
    // request is the full path upper-cased, so /tmp/x/tool becomes /TMP/X/TOOL.
    return "file: " + real_dir_ + "/tool\n"
           "e_lfanew: 0x40\n"
           "container offset: 0xE0\n"
           "container length: 70\n"
           "HeaderLength: 52\n"
           "StoredLength: 18\n"
           "ExpandedLength: 18\n"
           "CodeForm: " + code_form + "\n"
           "Stamp: 2023-11-14 22:13:20 UTC\n"
           "body: " + body + "\n"
           "Checksum: " + checksum + "\n"
           "extension: version 1\n"
           "flags: none\n"
           "Hash: XXH3-128 " + hash_text + " (" + hash + ")\n" +
           (stored.empty() ? "" : "stored: " + stored + "\n") +
           "extraction request: " + AsciiUpper(real_dir_) + "/TOOL\n";
  }

  TempDir dir_;
  std::string real_dir_;
};

TEST_F(InspectCommandTest, DescribesScrambledAndPlainFilesWithoutTheKey) {
  // Expected's default stored line, `source alone`, is what this packing is expected to produce.
  Pack({"--source-only", "--key", "1A2B3C4D"});
  ProcessResult scrambled = RunScripack({"inspect", "tool"}, dir_.path());
  EXPECT_EQ(scrambled.exit_code, 0);
  EXPECT_EQ(scrambled.err, "");
  // This scrambled file and the plain one below both report checksum 0x0F3B.
  EXPECT_EQ(scrambled.out, Expected("source text", "scrambled", "0x0F3B (verifies)"));
  // The key is searched for as written, in lower case and in decimal (0x1A2B3C4D is 439041101), so
  // none of these renderings may appear in the description.
  for (const char* key_text : {"1A2B3C4D", "1a2b3c4d", "439041101"}) {
    EXPECT_EQ(scrambled.out.find(key_text), std::string::npos) << key_text;
  }

  Pack({"--source-only", "--plain"});
  // Naming the file ./tool must still give the file line real_dir_/tool, since Expected is reused
  // unchanged.
  ProcessResult plain = RunScripack({"inspect", "./tool"}, dir_.path());
  EXPECT_EQ(plain.out, Expected("source text", "plain", "0x0F3B (verifies)"));
}

// A file the runtime refuses only when decoding it: the description, then the
// runtime's line and status 1.
TEST_F(InspectCommandTest, ADecodingRefusalFollowsTheDescription) {
  // stored_and_expanded replaces Expected's two length lines; an empty err means inspect succeeds,
  // and an empty stored drops the stored line, as for a file that does not verify.
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* checksum;
    const char* hash;
    const char* err;
    const char* stored_and_expanded;
    const char* stored;
  };
  // Flipping the byte three from the end damages the body: the checksum line still shows 0x0F3B
  // but does not verify, the hash fails too, and the runtime's 1015 line follows the description.
  const Case cases[] = {
      {"flipped body byte", [](std::string& file) { file[file.size() - 3] ^= 0x20; },
       "0x0F3B (does not verify)", "does not verify",
       "SCRIPACK(1015): Runtime Corruption Detected\a\n", "StoredLength: 18\nExpandedLength: 18\n",
       ""},
      // The copy of 18 bytes fits into ExpandedLength + 100, so it decodes.
      {"ExpandedLength 0", [](std::string& file) { SetField(file, kExpandedLengthOffset, 0); },
       "0x0F3B (verifies)", "verifies", "", "StoredLength: 18\nExpandedLength: 0\n",
       "source alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Packing anew for each case gives every damage an undamaged file to start from.
    Pack({"--source-only", "--key", "5"});
    std::string file = ReadFile(dir_.File("tool"));
    c.damage(file);
    WriteFile(dir_.File("tool"), file);
    ProcessResult run = RunScripack({"inspect", "tool"}, dir_.path());
    std::string expected = Expected("source text", "scrambled", c.checksum, c.hash, c.stored);
    // Only the two length lines differ between cases, so the first StoredLength is found and
    // exactly the length of the two default lines is replaced.
    expected.replace(expected.find("StoredLength"),
                     std::string("StoredLength: 18\nExpandedLength: 18\n").size(),
                     c.stored_and_expanded);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, c.err);
    // Inspect's status is 1 on any refusal, not the runtime's own status.
    EXPECT_EQ(run.exit_code, *c.err == '\0' ? 0 : 1);
  }
}

// A program longer than ExpandedLength + 100 does not fit the expansion
// buffer: the runtime refuses it with 1016, and so does inspect. (Only an
// unmarked container copies an uncompressed body into that buffer.)
TEST_F(InspectCommandTest, AnExpansionThatDoesNotFitIsRefusedAsByTheRuntime) {
  // 11 + 686 + 3 = 700 bytes, far beyond the 0 + 100 bytes the expansion buffer allows once
  // ExpandedLength is cleared below.
  const std::string program = "return 7 /*" + std::string(686, '*') + "*/\n";  // 700 bytes
  PackedImage image = MakePackedImage(program, 5);
  image.header.ExpandedLength = 0;
  WriteFile(dir_.File("tool"), SerializePackedImage(image));
  ProcessResult inspect = RunScripack({"inspect", "tool"}, dir_.path());
  // The runtime is run directly to get the line that inspect must reproduce word for word.
  Command runtime{{SCRIPACK_RUN_PATH, "tool"}};
  runtime.working_directory = dir_.path();
  ProcessResult run = RunProcess(runtime);
  EXPECT_EQ(run.err, "SCRIPACK(1016): Decompress of rexx code failed (CompressRc=1)\a\n");
  EXPECT_EQ(inspect.err, run.err);
  EXPECT_EQ(inspect.exit_code, 1);
  EXPECT_NE(inspect.out.find("StoredLength: 700\nExpandedLength: 0\n"), std::string::npos);
  EXPECT_NE(inspect.out.find("Checksum: "), std::string::npos);
  // The description still comes before the refusal, with the lengths as stored; some check shows
  // as not checked rather than as passing or failing.
  EXPECT_NE(inspect.out.find(" (not checked)\n"), std::string::npos) << inspect.out;
}

// A marked file's lines: the marker, both checks, and a line for each
// section, judged each on its own; a damaged section is the runtime's refusal.
TEST_F(InspectCommandTest, ShowsTheExtensionAndEachSection) {
  // 11 + 5000 + 2 = 5013 bytes, the routine's expanded size in routine_line; this repetitive body
  // is stored compressed in 31 bytes.
  const std::string routine = "return 9 /*" + std::string(5000, '=') + "*/";
  // A source routine named checkargs and a five-byte tokenised image with an empty name; inspect
  // numbers them from 1 in this order.
  const std::vector<SectionCode> sections = {
      {kSectionRoutine, kCodeFormSource, "checkargs", routine, {}},
      {kSectionImage, kCodeFormTokenized, "", "image", {}},
  };
  PackedImage image = MakeMarkedImage("return 1", 0x99, kCodeFormSource, true, sections);
  // Both lines stop before the verdict, so one prefix serves the intact file (`verifies)`) and the
  // damaged one (`does not verify)`).
  const std::string routine_line =
      "section 1: routine \"checkargs\", source text, 31 bytes stored, 5013 expanded, "
      "compressed (";
  const std::string image_line =
      "section 2: tokenised image of the body \"\", tokenised image, 5 bytes stored, 5 expanded, "
      "not compressed (";
  WriteFile(dir_.File("tool"), SerializePackedImage(image));
  ProcessResult run = RunScripack({"inspect", "tool"}, dir_.path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  // With sections the flags line reads `sections`, where the fixture's packed files show `none`.
  EXPECT_NE(run.out.find("Checksum: 0x0C1F (verifies)\nextension: version 1\n"
                         "flags: sections\nHash: XXH3-128 "),
            std::string::npos)
      << run.out;
  // The image records no source it was made from, so it never runs.
  EXPECT_NE(run.out.find(routine_line + "verifies)\n" + image_line +
                         "verifies)\nstored: source, and an image made from another source (the "
                         "source runs alone)\nextraction"),
            std::string::npos)
      << run.out;

  // The image section's last byte, scrambled: both of its checks fail.
  image.trailer[image.trailer.size() - 1] ^= 0x01;
  WriteFile(dir_.File("tool"), SerializePackedImage(image));
  run = RunScripack({"inspect", "tool"}, dir_.path());
  // The routine's line before it still verifies, as each section is judged on its own; the damage
  // brings the runtime's 1015 line and status 1.
  EXPECT_EQ(run.err, "SCRIPACK(1015): Runtime Corruption Detected\a\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find(routine_line + "verifies)\n" + image_line + "does not verify)\n"),
            std::string::npos)
      << run.out;
}

TEST_F(InspectCommandTest, NamesATokenisedImage) {
  PackedImage image = MakePackedImage("image", 0x99, kCodeFormTokenized);
  // A zero stamp prints as the Unix epoch.
  image.header.Stamp = 0;
  WriteFile(dir_.File("tool"), SerializePackedImage(image));
  ProcessResult run = RunScripack({"inspect", "tool"}, dir_.path());
  EXPECT_NE(run.out.find("CodeForm: tokenised image\nStamp: 1970-01-01 00:00:00 UTC\n"),
            std::string::npos)
      << run.out;
}

// The lines between the checksum and what is stored, where a tokenised body's
// identification goes.
std::string ImageLines(const std::string& out) {
  // The image's lines follow the checksum's and the extension's.
  std::size_t start = out.find("\nimage ") + 1;
  // If "\nimage " is absent, find returns npos and npos + 1 wraps to 0, so the substring then
  // starts at the beginning of the output.
  return out.substr(start, out.find("stored: ") - start);
}

TEST_F(InspectCommandTest, ShowsATokenisedImagesIdentificationAndWhetherItRunsHere) {
  // A tokenised pack, so the body is an image from this build's interpreter, which the `own image`
  // case expects to run here.
  Pack({"--key", "5", "--tokenize"});
  // The decoded body is the image itself; the other cases are derived from it, so version and size
  // stay those of this build.
  const std::string own = DecodePackedFile(dir_.File("tool")).body;
  const std::string size = std::to_string(own.size());
  std::vector<uint8_t> bytes(own.begin(), own.end());
  // The version is read from the image rather than written down, so the expectation follows
  // whichever interpreter made it.
  const std::string version =
      IdentifyImage(bytes.data(), static_cast<uint32_t>(bytes.size())).version;
  const std::string identified = "image signature: Regina's Internal Format\n"
                                 "image version: " + version + "\n";
  std::string unknown_signature = own;
  // Changing the first byte breaks the signature while leaving the length unchanged.
  unknown_signature[0] = 'X';
  struct Case {
    const char* name;
    std::string image;  // empty: the packed file as scripack wrote it
    std::string lines;
  };
  // `own image` must stay first: its empty image means the file Pack wrote, and each later case
  // overwrites tool. Word size 4 is expected to show as 32-bit and 2 as unknown.
  const Case cases[] = {
      {"own image", "",
       identified + "image word size: 64-bit\nimage byte order: little-endian\n"
                    "image format: 10\nimage size: " + size + "\nimage runs here: yes\n"},
      {"32-bit big-endian", WithIdentification(own, 4, ImageByteOrder::kBigEndian, 10),
       identified + "image word size: 32-bit\nimage byte order: big-endian\n"
                    "image format: 10\nimage size: " + size + "\nimage runs here: no (image: "
                    "32-bit big-endian, format 10; " + InterpreterExpects() + ")\n"},
      {"unknown architecture", WithIdentification(own, 2, ImageByteOrder::kLittleEndian, 10),
       identified + "image word size: unknown\nimage byte order: unknown\nimage runs here: no "
                    "(image: unknown word size and byte order; " + InterpreterExpects() + ")\n"},
      {"unknown signature", unknown_signature,
       "image signature: unknown\nimage runs here: no (image: unknown signature; " +
           InterpreterExpects() + ")\n"},
      {"too short", own.substr(0, 20),
       "image runs here: no (image: 20 bytes, too short for an identification; " +
           InterpreterExpects() + ")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.image.empty()) {
      WriteFile(dir_.File("tool"),
                SerializePackedImage(MakePackedImage(c.image, 5, kCodeFormTokenized)));
    }
    ProcessResult inspect = RunScripack({"inspect", "tool"}, dir_.path());
    Command runtime{{SCRIPACK_RUN_PATH, "tool"}};
    runtime.working_directory = dir_.path();
    ProcessResult run = RunProcess(runtime);
    EXPECT_EQ(ImageLines(inspect.out), c.lines);
    EXPECT_NE(inspect.out.find("\nstored: tokenised image alone\nextraction request: "),
              std::string::npos);
    bool runs = c.image.empty();
    // An image that cannot run here makes the runtime exit with 1019's low byte, 1019 & 0xFF =
    // 251; inspect repeats its line with status 1.
    EXPECT_EQ(run.exit_code, runs ? 0 : 1019 & 0xFF);
    EXPECT_EQ(inspect.err, runs ? "" : run.err);
    EXPECT_EQ(inspect.exit_code, runs ? 0 : 1);
  }
}

TEST_F(InspectCommandTest, AFileTheRuntimeCannotLoadGetsTheRuntimesLineAndStatus1) {
  // An image whose LX header names no container.
  std::string no_container = SerializePackedImage(MakePackedImage("return 0", 0));
  // 0x40 is the e_lfanew inspect reports, so this zeroes four bytes at offset 0x98 of the LX
  // header.
  StoreLe32(reinterpret_cast<uint8_t*>(&no_container[0x40 + 0x98]), 0);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no such file
    std::string err;
    int code;
  };
  const Case cases[] = {
      {"source.rexx", "say 'hi'\n", "Can't read OLD exe header", 1006},
      {"text", std::string(100, 'a'), "Can't find OLD exe header", 1008},
      {"missing", "", "Can't open \"", 1005},
      {"no-container", no_container, "No rexx code", 1010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The missing case writes nothing, so both programs meet a file that does not exist.
    if (!c.bytes.empty()) WriteFile(dir_.File(c.name), c.bytes);
    ProcessResult inspect = RunScripack({"inspect", c.name}, dir_.path());
    Command runtime{{SCRIPACK_RUN_PATH, c.name}};
    runtime.working_directory = dir_.path();
    ProcessResult run = RunProcess(runtime);
    EXPECT_EQ(inspect.exit_code, 1);
    EXPECT_EQ(inspect.out, "");
    EXPECT_EQ(inspect.err, run.err);
    // Exit statuses keep only the low byte: 1005 becomes 237, 1006 238, 1008 240 and 1010 242,
    // while inspect always exits 1.
    EXPECT_EQ(run.exit_code, c.code & 0xFF);
    std::string path = real_dir_ + "/" + c.name;
    // 1005's message ends in an opening quote, so the path and a closing quote follow it; the
    // others put the path in parentheses.
    std::string expected = c.code == 1005 ? std::string(c.err) + path + "\""
                                          : std::string(c.err) + " (" + path + ")";
    EXPECT_EQ(inspect.err, "SCRIPACK(" + std::to_string(c.code) + "): " + expected + "\a\n");
  }
}

// What is not a regular file is refused with 1005 by both, at once: the open
// of a FIFO without a writer would otherwise wait forever.
TEST_F(InspectCommandTest, NonRegularFilesAreRefusedWith1005WithoutWaiting) {
  // A FIFO, a directory and a symlink to /dev/null, a character device, cover the kinds that are
  // not regular files.
  mkfifo(dir_.File("fifo").c_str(), 0644);
  mkdir(dir_.File("dir").c_str(), 0755);
  symlink("/dev/null", dir_.File("device").c_str());
  for (const char* name : {"fifo", "dir", "device"}) {
    SCOPED_TRACE(name);
    std::string full_path = ResolveProgramPath(dir_.File(name), "/", nullptr);
    std::string line = "SCRIPACK(1005): Can't open \"" + full_path + "\"\a\n";
    // timeout bounds each run at ten seconds, so an open that blocks shows as a wrong status
    // (timeout exits 124 when it fires) instead of hanging the suite.
    Command runtime{{"timeout", "10", SCRIPACK_RUN_PATH, std::string("./") + name}};
    runtime.working_directory = dir_.path();
    ProcessResult run = RunProcess(runtime);
    EXPECT_EQ(run.err, line);
    EXPECT_EQ(run.exit_code, 1005 & 0xFF);
    Command inspect = ScripackCommand({"inspect", std::string("./") + name}, dir_.path());
    // Inspect is bounded the same way by putting timeout and its limit in front of scripack's own
    // arguments.
    inspect.argv.insert(inspect.argv.begin(), {"timeout", "10"});
    ProcessResult report = RunProcess(inspect);
    EXPECT_EQ(report.err, line);
    EXPECT_EQ(report.exit_code, 1);
  }
}

// Every committed fuzzer input, damaged or not, through the runtime and
// inspect: whatever the runtime refuses before running the program (every
// numbered line but 1000's, which judges the program's result), inspect
// refuses with the same line and status 1; everything else it describes.
TEST(InspectAgreesWithTheRuntime, OnEveryCommittedFuzzerInput) {
  namespace fs = std::filesystem;
  for (const char* directory : {"corpus", "regressions"}) {
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(SCRIPACK_FUZZ_DIR) / directory)) {
      // Names starting with a dot are skipped.
      if (entry.path().filename().string()[0] == '.') continue;
      SCOPED_TRACE(entry.path().string());
      TempDir dir;
      // Each input is copied under one name into a fresh directory, so the path in both programs'
      // messages is the same.
      WriteFile(dir.File("packed"), ReadFile(entry.path().string()));
      Command runtime{{SCRIPACK_RUN_PATH, "packed"}};
      runtime.working_directory = dir.path();
      ProcessResult run = RunProcess(runtime);
      ProcessResult inspect = RunScripack({"inspect", "packed"}, dir.path());
      // rfind(prefix, 0) == 0 tests for a prefix: a stderr starting with SCRIPACK( but not
      // SCRIPACK(1000) is a refusal; anything else means inspect must describe the file, exit 0
      // and write nothing to stderr.
      bool refused = run.err.rfind("SCRIPACK(", 0) == 0 && run.err.rfind("SCRIPACK(1000)", 0) != 0;
      EXPECT_EQ(inspect.exit_code, refused ? 1 : 0);
      EXPECT_EQ(inspect.err, refused ? run.err : "");
    }
  }
}

}  // namespace
