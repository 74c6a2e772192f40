// Marked containers through the real runtime: intact ones run, and each kind
// of damage (hash, frame, table, section) ends with its numbered line.
#include <gtest/gtest.h>

#include <functional>

#include "container/byte_order.h"
#include "container/exe_headers.h"
#include "container/rexx_extension.h"
#include "container/standalone_trailer.h"
#include "platform/program_path.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"
#include "tests/support/scripack_command.h"

namespace {

constexpr uint32_t kKey = 0x0BADC0DE;

// Long enough to be stored compressed.
const std::string kProgram = "say 'marked'; return 5 /*" + std::string(5000, '*') + "*/";
const std::string kRoutine = "return 9 /*" + std::string(5000, '=') + "*/";

PackedImage Marked(uint32_t key, bool compress) {
  return MakeMarkedImage(kProgram, key, kCodeFormSource, compress,
                         {{kSectionRoutine, kCodeFormSource, "helper", kRoutine, {}}});
}

void SetStoredLength(PackedImage& image, std::size_t length) {
  image.stored_body.resize(length);
  image.header.StoredLength = static_cast<uint32_t>(length);
}

// Where a section's stored bytes start in the trailer (the table comes first).
std::size_t SectionData(const PackedImage& image) {
  return LoadLe32(reinterpret_cast<const uint8_t*>(image.trailer.data()) + kTableLengthOffset);
}

class MarkedContainerTest : public ::testing::Test {
 protected:
  ProcessResult Run(const PackedImage& image) {
    WriteFile(dir_.File("tool"), SerializePackedImage(image), 0755);
    Command command{{SCRIPACK_RUN_PATH, "tool"}};
    command.working_directory = dir_.path();
    return RunProcess(command);
  }

  std::string Path() { return ResolveProgramPath(dir_.path(), "/", nullptr) + "/tool"; }

  TempDir dir_;
};

TEST_F(MarkedContainerTest, EveryFormRuns) {
  for (uint32_t key : {0u, kKey}) {
    for (bool compress : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "key " << key << " compress " << compress);
      PackedImage image = Marked(key, compress);
      EXPECT_EQ(image.header.StoredLength < kProgram.size(), compress);
      ProcessResult run = Run(image);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, "marked\n");
      EXPECT_EQ(run.exit_code, 5);
    }
  }
}

TEST_F(MarkedContainerTest, EachDamageEndsWithItsCode) {
  const std::string corrupt = "SCRIPACK(1015): Runtime Corruption Detected\a\n";
  const std::string table = "SCRIPACK(1021): Damaged section table in rexx code (" + Path() +
                            ")\a\n";
  auto decompress = [](int rc) {
    return "SCRIPACK(1016): Decompress of rexx code failed (CompressRc=" + std::to_string(rc) +
           ")\a\n";
  };
  struct Case {
    const char* name;
    bool compress;
    std::function<void(PackedImage&)> damage;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"two body bytes swapped", false,
       [](PackedImage& i) { std::swap(i.stored_body[5], i.stored_body[6]); }, 1015, corrupt},
      {"a hash byte", true, [](PackedImage& i) { i.header.Reserved[kExtensionHashOffset] ^= 1; },
       1015, corrupt},
      {"a flag this version never sets", true,
       [](PackedImage& i) { i.header.Reserved[kExtensionFlagsOffset] |= 0x40; }, 1015, corrupt},
      {"a newer version", true,
       [](PackedImage& i) { i.header.Reserved[kExtensionVersionOffset] = 2; }, 1020,
       "SCRIPACK(1020): Rexx code needs a newer runtime (extension version 2) (" + Path() +
           ")\a\n"},
      {"the frame's magic", true, [](PackedImage& i) { i.stored_body[0] ^= 1; }, 1016,
       decompress(3)},
      {"the frame cut short", true,
       [](PackedImage& i) { SetStoredLength(i, i.stored_body.size() - 4); }, 1016, decompress(3)},
      {"ExpandedLength one more", true, [](PackedImage& i) { i.header.ExpandedLength += 1; }, 1016,
       decompress(4)},
      {"ExpandedLength one less", true, [](PackedImage& i) { i.header.ExpandedLength -= 1; }, 1016,
       decompress(4)},
      {"the table's marker", true, [](PackedImage& i) { i.trailer[0] ^= 1; }, 1021, table},
      {"a byte of an entry", true,
       [](PackedImage& i) { i.trailer[kSectionTableHeaderSize + kEntryCodeFormOffset] ^= 1; },
       1021, table},
      {"the table's length past the file", true,
       [](PackedImage& i) {
         StoreLe32(reinterpret_cast<uint8_t*>(&i.trailer[kTableLengthOffset]), 0x7FFFFFFF);
       },
       1021, table},
      {"the file cut inside the table", true, [](PackedImage& i) { i.trailer.resize(40); }, 1021,
       table},
      {"the file cut inside a section", true,
       [](PackedImage& i) { i.trailer.resize(i.trailer.size() - 1); }, 1021, table},
      {"the sections flag on a file without a table", false,
       [](PackedImage& i) {
         i.trailer.clear();
         i.header.Reserved[kExtensionFlagsOffset] |= kFlagSections;
       },
       1021, table},
      {"a section byte", false, [](PackedImage& i) { i.trailer[SectionData(i) + 3] ^= 4; }, 1015,
       corrupt},
      {"two section bytes swapped", false,
       [](PackedImage& i) { std::swap(i.trailer[SectionData(i)], i.trailer[SectionData(i) + 1]); },
       1015, corrupt},
      {"a section's frame", true, [](PackedImage& i) { i.trailer[SectionData(i)] ^= 1; }, 1016,
       decompress(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedImage image = Marked(0, c.compress);
    c.damage(image);
    ProcessResult run = Run(image);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exit_code, c.code & 0xFF);
  }
}

// Bytes behind a body whose header declares no table have no effect, unless
// they are an intact table: then the header lost its marker or its flag.
TEST_F(MarkedContainerTest, BytesBehindABodyWithoutATableHaveNoEffect) {
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    PackedImage image = marked ? MakeMarkedImage(kProgram, kKey) : MakePackedImage(kProgram, kKey);
    image.trailer = "SPXT" + std::string(100, '\xFF');
    ProcessResult run = Run(image);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 5);
  }
}

TEST_F(MarkedContainerTest, AnUndeclaredTableBehindTheBodyIsDamage) {
  const std::string corrupt = "SCRIPACK(1015): Runtime Corruption Detected\a\n";
  struct Case {
    const char* name;
    std::function<void(PackedImage&)> change;
    std::string err;
  };
  const Case cases[] = {
      {"as written", [](PackedImage&) {}, ""},
      {"a bit of the marker", [](PackedImage& i) { i.header.Reserved[2] ^= 0x10; }, corrupt},
      {"the marker zeroed", [](PackedImage& i) { std::fill_n(i.header.Reserved, 4, 0); },
       corrupt},
      {"the sections flag cleared",
       [](PackedImage& i) { i.header.Reserved[kExtensionFlagsOffset] &= ~kFlagSections; },
       corrupt},
      // Only an intact table counts: a damaged one is foreign bytes.
      {"no marker, the table's marker damaged too",
       [](PackedImage& i) {
         i.header.Reserved[0] ^= 1;
         i.trailer[1] ^= 1;
       },
       ""},
      {"no flag, the table's hash damaged too",
       [](PackedImage& i) {
         i.header.Reserved[kExtensionFlagsOffset] &= ~kFlagSections;
         i.trailer[kTableHashOffset] ^= 1;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedImage image = Marked(kKey, false);
    c.change(image);
    ProcessResult run = Run(image);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.err.empty() ? "marked\n" : "");
    EXPECT_EQ(run.exit_code, c.err.empty() ? 5 : 1015 & 0xFF);
  }
}

// A program of two files packed by scripack in each form, then every bit of
// its container header and of its section table's header flipped in turn: each such
// file runs the original program with its output and status, or runs nothing
// and ends with one numbered line and that number's status. `inspect` says
// the same: the runtime's line and status 1, or a description and status 0.
class SingleBitFlipTest : public ::testing::TestWithParam<const char*> {
 protected:
  TempDir dir_;
};

// The status the numbered line on `err` ends with, or -1 when `err` is not
// one such line: "SCRIPACK(n): message", a bell and a newline (1011's message
// ends in a newline of its own, so its bell stands on the next line).
int NumberedLineStatus(std::string err) {
  const std::string start = "SCRIPACK(";
  if (err.size() < 2 || err.compare(err.size() - 2, 2, "\a\n") != 0) return -1;
  err.resize(err.size() - 2);
  if (!err.empty() && err.back() == '\n') err.pop_back();
  if (err.rfind(start, 0) != 0 || err.find('\n') != std::string::npos ||
      err.find("): ", start.size()) != start.size() + 4) {
    return -1;
  }
  return std::stoi(err.substr(start.size(), 4)) & 0xFF;
}

TEST_P(SingleBitFlipTest, RunsTheOriginalProgramOrNothing) {
  const bool standalone = std::string(GetParam()) == "--standalone";
  if (standalone && std::string(SCRIPACK_STANDALONE_PATH).empty()) {
    GTEST_SKIP() << "this build has no standalone runtime (it cannot link statically)";
  }
  WriteFile(dir_.File("main.rexx"), "say 'main starts'\nsay rr('x')\nexit 3\n");
  WriteFile(dir_.File("rr.rexx"), "parse arg a\nreturn 'rr got' a\n");
  std::vector<std::string> pack = {"pack", "--key", "1234ABC"};
  if (*GetParam() != '\0') pack.push_back(GetParam());
  pack.insert(pack.end(), {"main.rexx", "rr.rexx"});
  ProcessResult packed = RunScripack(pack, dir_.path());
  ASSERT_EQ(packed.exit_code, 0) << packed.err;
  const std::string original = ReadFile(dir_.File("main"));

  auto run = [&](const std::string& bytes) {
    WriteFile(dir_.File("main"), bytes, 0755);
    Command runtime{standalone ? std::vector<std::string>{"./main"}
                               : std::vector<std::string>{SCRIPACK_RUN_PATH, "main"}};
    runtime.working_directory = dir_.path();
    return std::make_pair(RunProcess(runtime), RunScripack({"inspect", "main"}, dir_.path()));
  };
  const ProcessResult intact = run(original).first;
  ASSERT_EQ(intact.out, "main starts\nrr got x\n");
  ASSERT_EQ(intact.err, "");
  ASSERT_EQ(intact.exit_code, 3);

  // The container header, then the table's header right behind the body (the
  // table's own hash covers the rest of it).
  const auto* bytes = reinterpret_cast<const uint8_t*>(original.data());
  // A standalone file's image starts where its trailer says.
  std::size_t image = standalone ? LoadLe64(bytes + original.size() - kTrailerSize) : 0;
  std::size_t header =
      image + LoadLe32(bytes + image + LoadLe32(bytes + image + kMzNewHeaderOffset) +
                       kLxDebugInfoOffset);
  std::size_t table = header + kRexxCodeHeaderSize + LoadLe32(bytes + header + kStoredLengthOffset);
  ASSERT_EQ(original.compare(table, 4, "SPXT"), 0);
  std::vector<std::size_t> offsets;
  for (std::size_t at = header; at < header + kRexxCodeHeaderSize; ++at) offsets.push_back(at);
  for (std::size_t at = table; at < table + kSectionTableHeaderSize; ++at) offsets.push_back(at);

  int ran = 0, refused = 0;
  for (std::size_t at : offsets) {
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << at << " bit " << bit);
      std::string flipped = original;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      auto [runtime, inspect] = run(flipped);
      if (runtime.err.empty()) {
        ++ran;
        EXPECT_EQ(runtime.out, intact.out);
        EXPECT_EQ(runtime.exit_code, intact.exit_code);
        EXPECT_EQ(inspect.exit_code, 0) << inspect.err;
        EXPECT_EQ(inspect.err, "");
      } else {
        ++refused;
        EXPECT_EQ(runtime.out, "");
        EXPECT_EQ(NumberedLineStatus(runtime.err), runtime.exit_code) << runtime.err;
        EXPECT_EQ(inspect.exit_code, 1);
        EXPECT_EQ(inspect.err, runtime.err);
      }
    }
  }
  // The fields nobody examines (HeaderLength, Stamp, the checksum's upper
  // half, reserved zeros) leave the program running; most flips stop it.
  EXPECT_GT(ran, 0);
  EXPECT_GT(refused, ran);
}

INSTANTIATE_TEST_SUITE_P(Forms, SingleBitFlipTest,
                         ::testing::Values("", "--source-only", "--tokenize", "--standalone"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           if (name.empty()) return std::string("Default");
                           if (name == "--standalone") return std::string("Standalone");
                           return name == "--tokenize" ? std::string("Tokenize")
                                                       : std::string("SourceOnly");
                         });

}  // namespace
