// Marked containers through the real runtime: intact ones run, and each kind
// of damage (hash, frame, table, section) ends with its numbered line.
#include <gtest/gtest.h>

#include <functional>

#include "container/byte_order.h"
#include "container/rexx_extension.h"
#include "platform/program_path.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

constexpr uint32_t kKey = 0x0BADC0DE;

// Long enough to be stored compressed.
const std::string kProgram = "say 'marked'; return 5 /*" + std::string(300, '*') + "*/";
// Padded the same way as kProgram so that the routine section is also stored compressed when
// compression is asked for.
const std::string kRoutine = "return 9 /*" + std::string(300, '=') + "*/";

// Builds the main program as source plus one source routine section named "helper", both stored
// compressed or not as `compress` says; the damage cases start from this image.
PackedImage Marked(uint32_t key, bool compress) {
  return MakeMarkedImage(kProgram, key, kCodeFormSource, compress,
                         {{kSectionRoutine, kCodeFormSource, "helper", kRoutine, {}}});
}

// Shrinks the body and rewrites the header's StoredLength to the new size, so the header still
// agrees with the shortened body it describes.
void SetStoredLength(PackedImage& image, std::size_t length) {
  image.stored_body.resize(length);
  image.header.StoredLength = static_cast<uint32_t>(length);
}

// Where a section's stored bytes start in the trailer (the table comes first).
std::size_t SectionData(const PackedImage& image) {
  // The little-endian 32-bit word at kTableLengthOffset is the table's length; because the table
  // comes first in the trailer, that length is also the offset of the first section's stored
  // bytes.
  return LoadLe32(reinterpret_cast<const uint8_t*>(image.trailer.data()) + kTableLengthOffset);
}

class MarkedContainerTest : public ::testing::Test {
 protected:
  // Writes the image as the executable "tool" in dir_ and starts the runtime on the bare name from
  // that directory, so every case sees the same program path.
  ProcessResult Run(const PackedImage& image) {
    WriteFile(dir_.File("tool"), SerializePackedImage(image), 0755);
    Command command{{SCRIPACK_RUN_PATH, "tool"}};
    command.working_directory = dir_.path();
    return RunProcess(command);
  }

  // The resolved full path of "tool", which the 1020 and 1021 reports quote.
  std::string Path() { return ResolveProgramPath(dir_.path(), "/", nullptr) + "/tool"; }

  TempDir dir_;
};

TEST_F(MarkedContainerTest, EveryFormRuns) {
  for (uint32_t key : {0u, kKey}) {
    for (bool compress : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "key " << key << " compress " << compress);
      PackedImage image = Marked(key, compress);
      // With 300 padding bytes, the stored body is shorter than the program exactly when
      // compression was asked for; this guards that both forms are really exercised.
      EXPECT_EQ(image.header.StoredLength < kProgram.size(), compress);
      ProcessResult run = Run(image);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, "marked\n");
      EXPECT_EQ(run.exit_code, 5);
    }
  }
}

TEST_F(MarkedContainerTest, EachDamageEndsWithItsCode) {
  // Each runtime report ends with a bell character and a newline; 1015 names no file, while 1021
  // quotes the program's path.
  const std::string corrupt = "SCRIPACK(1015): Runtime Corruption Detected\a\n";
  const std::string table = "SCRIPACK(1021): Damaged section table in rexx code (" + Path() +
                            ")\a\n";
  // Builds the 1016 report for whichever CompressRc a case expects, so cases differ only in that
  // number.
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
         // A table length far beyond the file must be reported as a damaged table rather than
         // followed.
         StoreLe32(reinterpret_cast<uint8_t*>(&i.trailer[kTableLengthOffset]), 0x7FFFFFFF);
       },
       1021, table},
      {"the file cut inside the table", true, [](PackedImage& i) { i.trailer.resize(40); }, 1021,
       table},
      {"the file cut inside a section", true,
       [](PackedImage& i) { i.trailer.resize(i.trailer.size() - 1); }, 1021, table},
      {"the sections flag on a file without a table", false,
       [](PackedImage& i) {
         // Removes the table but sets the flag that announces sections, so the header claims a
         // table that is not there.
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
  // Each case starts from a fresh image built with key 0, so one case's damage never carries into
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedImage image = Marked(0, c.compress);
    c.damage(image);
    ProcessResult run = Run(image);
    // Empty output proves the damage is found before any program text runs.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // The parent sees only the low byte of the status; for example, 1015 & 0xFF is 247 and 1021 &
    // 0xFF is 253.
    EXPECT_EQ(run.exit_code, c.code & 0xFF);
  }
}

// Bytes behind the body are read only when the marker says a table is there.
TEST_F(MarkedContainerTest, BytesBehindABodyWithoutATableAreNeverRead) {
  // Checks both the unmarked and the marked form; in neither does the header announce a table.
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    PackedImage image = marked ? MakeMarkedImage(kProgram, kKey) : MakePackedImage(kProgram, kKey);
    // The trailer starts with the same four bytes the bundled test uses to find a table, followed
    // by 0xFF filler; only the header flag may decide whether these bytes are read.
    image.trailer = "SPXT" + std::string(100, '\xFF');
    ProcessResult run = Run(image);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 5);
  }
}

}  // namespace
