// The container extension's marker and section table: what each reads back,
// and every damage the table's checks must refuse before anything is sized
// by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <xxhash.h>

#include "container/byte_order.h"
#include "container/rexx_extension.h"

namespace {

// A writable byte pointer into `bytes`; callers keep `offset` inside the string.
uint8_t* At(std::string& bytes, std::size_t offset) {
  return reinterpret_cast<uint8_t*>(&bytes[offset]);
}

TEST(ExtensionMarkerTest, RoundTripsAndOnlyTheMarkerMarks) {
  RexxCodeExtension extension;
  extension.marked = true;
  extension.version = kExtensionVersion;
  extension.flags = kFlagCompressed | kFlagSections;
  extension.hash = {0x1122334455667788u, 0x99AABBCCDDEEFF00u};
  RexxCodeHeader header{};
  EncodeRexxCodeExtension(extension, &header);
  // The header is compared byte for byte with fixed expected bytes, so any change to the layout
  // fails here.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header.Reserved), 8),
            std::string("SPX\x1A\x01\x03\x00\x00", 8));
  // Only the first hash word is read at offset 8; the round trip below covers both words.
  EXPECT_EQ(LoadLe64(header.Reserved + 8), 0x1122334455667788u);
  RexxCodeExtension back = DecodeRexxCodeExtension(header);
  EXPECT_TRUE(back.marked);
  EXPECT_EQ(back.flags, extension.flags);
  EXPECT_EQ(back.hash, extension.hash);

  // All zero, as every other producer writes it, or anything else: unmarked.
  for (const char* reserved : {"", "SPX", "SPX\x1B", "XSPX\x1A", "spx\x1A"}) {
    SCOPED_TRACE(reserved);
    RexxCodeHeader other{};
    std::memcpy(other.Reserved, reserved, std::strlen(reserved));
    EXPECT_FALSE(DecodeRexxCodeExtension(other).marked);
    // An unmarked header checks as kOk, so containers without the marker are accepted, not
    // refused.
    EXPECT_EQ(CheckRexxCodeExtension(DecodeRexxCodeExtension(other)), ExtensionVerdict::kOk);
  }
}

TEST(ExtensionMarkerTest, OnlyVersionOneWithKnownFlagsIsRead) {
  struct Case {
    uint8_t version;
    uint8_t flags;
    ExtensionVerdict verdict;
  };
  const Case cases[] = {
      {1, 0, ExtensionVerdict::kOk},
      {1, kFlagCompressed | kFlagSections, ExtensionVerdict::kOk},
      {1, 0x04, ExtensionVerdict::kUnknownFlags},
      {1, 0x80 | kFlagCompressed, ExtensionVerdict::kUnknownFlags},
      {2, 0, ExtensionVerdict::kNewerVersion},
      {255, 0xFF, ExtensionVerdict::kNewerVersion},
      {0, 0, ExtensionVerdict::kNewerVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.version} << "/" << int{c.flags});
    RexxCodeExtension extension;
    extension.marked = true;
    extension.version = c.version;
    extension.flags = c.flags;
    EXPECT_EQ(CheckRexxCodeExtension(extension), c.verdict);
  }
}

// One compressed, nameless image entry and one named routine entry; their stored lengths, 10 + 7,
// make the 17 data bytes the round trip expects.
std::vector<RexxSectionEntry> TwoEntries() {
  RexxSectionEntry image;
  image.kind = kSectionImage;
  image.flags = kFlagCompressed;
  image.code_form = 1;
  image.stored_length = 10;
  image.expanded_length = 400;
  image.checksum = 0xBEEF;
  image.hash = {1, 2};
  image.origin_hash = {3, 4};
  RexxSectionEntry routine;
  routine.kind = kSectionRoutine;
  routine.code_form = 2;
  routine.stored_length = 7;
  routine.expanded_length = 7;
  routine.name = "checkargs";
  routine.hash = {5, 6};
  return {image, routine};
}

// The two stages are kept apart so each case can tell whether the header alone already refused.
struct Parsed {
  bool header_ok = false;
  bool table_ok = false;
  std::vector<RexxSectionEntry> entries;
  uint64_t data_length = 0;
};

// Parses `table` as the loader does, with `available` bytes behind the body.
Parsed Parse(const std::string& table, uint64_t available) {
  Parsed parsed;
  // A zeroed buffer, so copying a table shorter than the header still fills it completely.
  uint8_t header[kSectionTableHeaderSize] = {};
  std::memcpy(header, table.data(), std::min(table.size(), sizeof header));
  uint32_t length = 0, count = 0;
  parsed.header_ok = table.size() >= sizeof header &&
                     ParseSectionTableHeader(header, available, &length, &count);
  // A stated length past the string stops here, before the table parser could read beyond it.
  if (!parsed.header_ok || length > table.size()) return parsed;
  parsed.table_ok = ParseSectionTable(reinterpret_cast<const uint8_t*>(table.data()), length,
                                      count, available, &parsed.entries, &parsed.data_length);
  return parsed;
}

// After a damage behind the table's header, the table's own hash is made to
// fit again, so that the check behind it is the one that must refuse.
void Rehash(std::string& table) {
  // Takes the length from the table itself and hashes everything from the end of the header to
  // that length.
  uint32_t length = LoadLe32(At(table, kTableLengthOffset));
  StoreLe64(At(table, kTableHashOffset),
            XXH3_64bits(table.data() + kSectionTableHeaderSize, length - kSectionTableHeaderSize));
}

TEST(SectionTableTest, RoundTripsEveryField) {
  std::string table = EncodeSectionTable(TwoEntries());
  // The header, two entries and the 9 letters of "checkargs".
  ASSERT_EQ(table.size(), kSectionTableHeaderSize + 2 * kSectionEntrySize + 9);
  // 17 bytes behind the table, exactly the two stored lengths, 10 + 7, so the sections just fit.
  Parsed parsed = Parse(table, table.size() + 17);
  ASSERT_TRUE(parsed.table_ok);
  EXPECT_EQ(parsed.data_length, 17u);
  ASSERT_EQ(parsed.entries.size(), 2u);
  const RexxSectionEntry& image = parsed.entries[0];
  EXPECT_EQ(image.kind, kSectionImage);
  EXPECT_EQ(image.flags, kFlagCompressed);
  EXPECT_EQ(image.code_form, 1u);
  EXPECT_EQ(image.stored_length, 10u);
  EXPECT_EQ(image.expanded_length, 400u);
  EXPECT_EQ(image.checksum, 0xBEEFu);
  EXPECT_EQ(image.name, "");
  EXPECT_EQ(image.hash, (RexxCodeHash{1, 2}));
  EXPECT_EQ(image.origin_hash, (RexxCodeHash{3, 4}));
  EXPECT_EQ(parsed.entries[1].name, "checkargs");
  EXPECT_EQ(parsed.entries[1].hash, (RexxCodeHash{5, 6}));
}

TEST(SectionTableTest, EveryDamageIsRefused) {
  const std::string good = EncodeSectionTable(TwoEntries());
  const uint64_t available = good.size() + 17;
  const std::size_t entry0 = kSectionTableHeaderSize;
  const std::size_t entry1 = entry0 + kSectionEntrySize;
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    uint64_t available;
    bool header_ok;  // whether the header alone passes
  };
  // Header fields lie outside the hashed range, so they need no rehash; entry fields do, or the
  // hash would refuse first.
  auto set32 = [](std::size_t offset, uint32_t value, bool rehash) {
    return [=](std::string& t) {
      StoreLe32(At(t, offset), value);
      if (rehash) Rehash(t);
    };
  };
  // Only used on entry fields, so it always rehashes.
  auto set16 = [](std::size_t offset, uint16_t value) {
    return [=](std::string& t) {
      StoreLe16(At(t, offset), value);
      Rehash(t);
    };
  };
  // Cases whose header passes were rehashed after the damage, except the flipped byte, name letter
  // and hash cases, which the hash itself must refuse; a limit case gets UINT32_MAX available so
  // that the file size cannot be what refuses it.
  const Case cases[] = {
      {"marker", [](std::string& t) { t[3] = 'U'; }, available, false},
      {"count 0", set32(kTableCountOffset, 0, false), available, false},
      {"count past the limit", set32(kTableCountOffset, kMaxSections + 1, false), UINT32_MAX,
       false},
      {"count past the table", set32(kTableCountOffset, 3, false), available, false},
      {"length below the entries", set32(kTableLengthOffset, 100, false), available, false},
      {"length past the file", set32(kTableLengthOffset, 0xFFFFFFF0u, false), available, false},
      {"length past the longest names",
       set32(kTableLengthOffset, entry1 + kSectionEntrySize + 2 * kMaxSectionNameLength + 1, false),
       UINT32_MAX, false},
      {"table shorter than stated", [](std::string&) {}, good.size() - 1, false},
      {"a flipped byte", [&](std::string& t) { t[entry1 + kEntryNameOffsetOffset] ^= 1; },
       available, true},
      {"a flipped name letter", [](std::string& t) { t[t.size() - 1] ^= 0x20; }, available, true},
      {"hash", [](std::string& t) { t[kTableHashOffset] ^= 1; }, available, true},
      {"unknown kind", set16(entry0 + kEntryKindOffset, 9), available, true},
      {"kind 0", set16(entry0 + kEntryKindOffset, 0), available, true},
      {"unknown flag", set16(entry1 + kEntryFlagsOffset, 2), available, true},
      {"empty section", set32(entry1 + kEntryStoredLengthOffset, 0, true), available, true},
      {"a copy that grows", set32(entry1 + kEntryExpandedLengthOffset, 8, true), available, true},
      {"name before the names", set32(entry1 + kEntryNameOffsetOffset, 10, true), available, true},
      {"name past the table", set32(entry1 + kEntryNameLengthOffset, 10, true), available, true},
      {"name length wraps", set32(entry1 + kEntryNameOffsetOffset, 0xFFFFFFFFu, true), available,
       true},
      {"name too long", set32(entry1 + kEntryNameLengthOffset, 256, true), available, true},
      {"zero byte in a name",
       [](std::string& t) {
         // The second-to-last byte is inside the last name, "checkargs".
         t[t.size() - 2] = '\0';
         Rehash(t);
       },
       available, true},
      {"data past the file", [](std::string&) {}, available - 1, true},
      {"stored length past the file",
       set32(entry0 + kEntryStoredLengthOffset, 0xFFFFFFFFu, true), available, true},
  };
  // Every case starts from a fresh copy of the good table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string table = good;
    c.damage(table);
    Parsed parsed = Parse(table, c.available);
    EXPECT_EQ(parsed.header_ok, c.header_ok);
    EXPECT_FALSE(parsed.table_ok);
  }
}

// Whatever the file is cut to behind the body, the table is refused.
TEST(SectionTableTest, EveryTruncationIsRefused) {
  const std::string good = EncodeSectionTable(TwoEntries());
  const uint64_t full = good.size() + 17;
  // Every length short of the full file; past the table's own size, only the 17 section bytes are
  // missing.
  for (uint64_t available = 0; available < full; ++available) {
    SCOPED_TRACE(available);
    std::string cut = good.substr(0, std::min<uint64_t>(available, good.size()));
    EXPECT_FALSE(Parse(cut, available).table_ok);
  }
  // The uncut file passes, so each refusal above comes from the cut alone.
  EXPECT_TRUE(Parse(good, full).table_ok);
}

}  // namespace
