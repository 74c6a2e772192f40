// Finding and reading the container: damaged and odd files run through the real
// runtime, and the fields loading must leave alone checked in-process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "container/byte_order.h"
#include "container/exe_headers.h"
#include "container/load_rexx_code.h"
#include "container/rexx_code.h"
#include "platform/program_path.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

// "return 0" in the default layout: MZ header, LX header at 0x40, container at
// 0xE0, body at 0x114, file of 0x11C bytes.
const std::string kProgram = "return 0";
constexpr uint32_t kScrambleKey = 0x600DF00D;
constexpr std::size_t kLxAt = 0x40;
constexpr std::size_t kContainerAt = kLxAt + kLxHeaderSize;
constexpr std::size_t kBodyAt = kContainerAt + kRexxCodeHeaderSize;

PackedImage ValidImage(const std::string& program = kProgram) {
  return MakePackedImage(program, kScrambleKey);
}

std::string ValidFile() { return SerializePackedImage(ValidImage()); }

using FileMaker = std::function<std::optional<std::string>()>;

FileMaker Absent() {
  return [] { return std::nullopt; };
}

FileMaker Raw(const std::string& bytes) {
  return [bytes] { return bytes; };
}

FileMaker Changed(const std::function<void(PackedImage&)>& change,
                  const std::string& program = kProgram) {
  return [change, program] {
    PackedImage image = ValidImage(program);
    change(image);
    return SerializePackedImage(image);
  };
}

// A file (a valid one by default) with one 32-bit field overwritten, for
// values the builder cannot lay out, such as positions far past the end or 0.
FileMaker Patched(std::size_t offset, uint32_t value,
                  const FileMaker& base = Raw(ValidFile())) {
  return [offset, value, base] {
    std::string file = *base();
    StoreLe32(reinterpret_cast<uint8_t*>(file.data()) + offset, value);
    return file;
  };
}

FileMaker CutAt(std::size_t length) {
  return [length] { return ValidFile().substr(0, length); };
}

struct FailureCase {
  const char* name;
  FileMaker file;
  int code;
  std::string expected_err;  // "{path}" stands for the runtime's full path
  bool limit_memory = false; // run with a small address-space limit
};

std::string WithPath(std::string text, const std::string& path) {
  const std::string token = "{path}";
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    text.replace(at, token.size(), path);
    at += path.size();
  }
  return text;
}

class ContainerFailureTest : public ::testing::Test {
 protected:
  // Writes the file (unless absent) and runs the real runtime on it.
  ProcessResult Run(const FileMaker& make, bool limit_memory = false) {
    if (std::optional<std::string> bytes = make()) WriteFile(Path(), *bytes, 0755);
    if (!limit_memory) return RunProcess({{SCRIPACK_RUN_PATH, Path()}});
    // 64 MiB of address space: enough to start, far too little for the
    // gigabyte-sized buffers the damaged headers below ask for.
    return RunProcess({{"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$1\"",
                        SCRIPACK_RUN_PATH, Path()}});
  }

  std::string Path() { return dir_.File("tool"); }
  // The path as the runtime names it: links in $TMPDIR resolved.
  std::string FullPath() { return ResolveProgramPath(Path(), "/", nullptr); }

  void ExpectFailures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(c.name);
#ifdef SCRIPACK_SANITIZED
      // The sanitizers' shadow memory needs far more address space than the
      // limit allows, so such a run would end before the runtime starts.
      if (c.limit_memory) continue;
#endif
      ProcessResult run = Run(c.file, c.limit_memory);
      ASSERT_TRUE(run.exited) << "signal " << run.signal;
      EXPECT_EQ(run.exit_code, c.code & 0xFF);
      EXPECT_EQ(run.err, WithPath(c.expected_err, FullPath()));
      EXPECT_EQ(run.out, "");
    }
  }

  TempDir dir_;
};

TEST_F(ContainerFailureTest, FindingTheContainer) {
  ExpectFailures({
      {"absent file", Absent(), 1005, "SCRIPACK(1005): Can't open \"{path}\"\a\n"},
      {"empty file", Raw(""), 1006, "SCRIPACK(1006): Can't read OLD exe header ({path})\a\n"},
      {"63 bytes starting MZ", Raw("MZ" + std::string(61, '\0')), 1006,
       "SCRIPACK(1006): Can't read OLD exe header ({path})\a\n"},
      // The count is compared before the signature.
      {"short shell script", Raw("#!/bin/sh\n"), 1006,
       "SCRIPACK(1006): Can't read OLD exe header ({path})\a\n"},
      {"MZ signature swapped", Changed([](PackedImage& i) { i.mz_signature = "ZM"; }), 1008,
       "SCRIPACK(1008): Can't find OLD exe header ({path})\a\n"},
      {"MZ signature second byte", Changed([](PackedImage& i) { i.mz_signature = "Mz"; }), 1008,
       "SCRIPACK(1008): Can't find OLD exe header ({path})\a\n"},
      {"e_lfanew 0xFFFFFFFF", Patched(kMzNewHeaderOffset, 0xFFFFFFFF), 1004,
       "SCRIPACK(1004): Can't seek to NEW EXE header (offset 0xFFFFFFFF in {path})\a\n"},
      {"e_lfanew 0x80000000", Patched(kMzNewHeaderOffset, 0x80000000), 1004,
       "SCRIPACK(1004): Can't seek to NEW EXE header (offset 0x80000000 in {path})\a\n"},
      {"e_lfanew 0x7FFFFFFF, past the end", Patched(kMzNewHeaderOffset, 0x7FFFFFFF), 1007,
       "SCRIPACK(1007): Can't read NEW exe header ({path})\a\n"},
      // Signature and container offset are there, the header is not whole.
      {"LX header 156 bytes", CutAt(kLxAt + kLxDebugInfoLength), 1007,
       "SCRIPACK(1007): Can't read NEW exe header ({path})\a\n"},
      // The MZ header is read again as the new header.
      {"e_lfanew 0", Patched(kMzNewHeaderOffset, 0), 1009,
       "SCRIPACK(1009): Can't find new exe header ({path})\a\n"},
      {"NE header", Changed([](PackedImage& i) { i.lx_signature = "NE"; }), 1009,
       "SCRIPACK(1009): Can't find new exe header ({path})\a\n"},
      // The signature is compared before the container offset.
      {"LE header without container",
       Patched(kLxAt + kLxDebugInfoOffset, 0,
               Changed([](PackedImage& i) { i.lx_signature = "LE"; })),
       1009, "SCRIPACK(1009): Can't find new exe header ({path})\a\n"},
      {"LX signature second byte", Changed([](PackedImage& i) { i.lx_signature = "Lx"; }), 1009,
       "SCRIPACK(1009): Can't find new exe header ({path})\a\n"},
      {"no container written", Patched(kLxAt + kLxDebugInfoOffset, 0), 1010,
       "SCRIPACK(1010): No rexx code ({path})\a\n"},
      {"container offset 0xFFFFFFFF", Patched(kLxAt + kLxDebugInfoOffset, 0xFFFFFFFF), 1004,
       "SCRIPACK(1004): Can't seek to start of rexx code (offset 0xFFFFFFFF in {path})\a\n"},
      {"container offset 0x80000000", Patched(kLxAt + kLxDebugInfoOffset, 0x80000000), 1004,
       "SCRIPACK(1004): Can't seek to start of rexx code (offset 0x80000000 in {path})\a\n"},
      {"container offset at the end", Patched(kLxAt + kLxDebugInfoOffset, 0x11C), 1013,
       "SCRIPACK(1013): Can't read C5$ header ({path})\a\n"},
      {"container offset 0x7FFFFFFF", Patched(kLxAt + kLxDebugInfoOffset, 0x7FFFFFFF), 1013,
       "SCRIPACK(1013): Can't read C5$ header ({path})\a\n"},
      {"container header cut", CutAt(kBodyAt - 1), 1013,
       "SCRIPACK(1013): Can't read C5$ header ({path})\a\n"},
  });
}

TEST_F(ContainerFailureTest, ReadingTheContainer) {
  ExpectFailures({
      {"container offset at the LX header", Patched(kLxAt + kLxDebugInfoOffset, kLxAt), 1014,
       "SCRIPACK(1014): Can't find C5$ header ({path})\a\n"},
      {"Magic bytes swapped", Changed([](PackedImage& i) { i.header.Magic = 0xC524; }), 1014,
       "SCRIPACK(1014): Can't find C5$ header ({path})\a\n"},
      {"StoredLength 0", Changed([](PackedImage& i) { i.header.StoredLength = 0; }), 1003,
       "SCRIPACK(1003): Allocate(0) for rexx code failed ({path})\a\n"},
      {"StoredLength beyond the heap",
       Changed([](PackedImage& i) { i.header.StoredLength = 0xFFFFFFF0; }), 1003,
       "SCRIPACK(1003): Allocate(4294967280) for rexx code failed ({path})\a\n", true},
      // The message names the container's offset, not the body's, and ends
      // with a newline of its own ahead of the bell line.
      {"body cut short", Changed([](PackedImage& i) { i.header.StoredLength = 18; }), 1011,
       "SCRIPACK(1011): Read 8/18 bytes of rexx code at 0x00E0 ({path})\n\a\n"},
      // Container ahead of the LX header; the read runs on through it to the
      // end of the 0x2A0-byte file.
      {"container at 0x80", Changed([](PackedImage& i) {
         i.new_header_offset = 0x200;
         i.code_offset = 0x80;
         i.header.StoredLength = 0x1000;
       }),
       1011, "SCRIPACK(1011): Read 492/4096 bytes of rexx code at 0x0080 ({path})\n\a\n"},
      // The container offset counts from the start of the file, not from the
      // LX header.
      {"container at 0x6AF0", Changed([](PackedImage& i) {
         i.new_header_offset = 0x80;
         i.code_offset = 0x6AF0;
         i.header.StoredLength = 9;
       }),
       1011, "SCRIPACK(1011): Read 8/9 bytes of rexx code at 0x6AF0 ({path})\n\a\n"},
      {"container at 0x12345", Changed([](PackedImage& i) {
         i.code_offset = 0x12345;
         i.header.StoredLength = 9;
       }),
       1011, "SCRIPACK(1011): Read 8/9 bytes of rexx code at 0x12345 ({path})\n\a\n"},
  });
}

TEST_F(ContainerFailureTest, DecodingTheBody) {
  // Long enough for an ExpandedLength more than 100 below StoredLength.
  const std::string long_program = "return 0 /*" + std::string(200, '.') + "*/";
  const uint32_t long_length = static_cast<uint32_t>(long_program.size());
  ExpectFailures({
      {"stored byte changed", Changed([](PackedImage& i) { i.stored_body[3] ^= 0x01; }), 1015,
       "SCRIPACK(1015): Runtime Corruption Detected\a\n"},
      {"checksum changed", Changed([](PackedImage& i) { i.header.Checksum ^= 0x8000; }), 1015,
       "SCRIPACK(1015): Runtime Corruption Detected\a\n"},
      {"plain body changed", Changed([](PackedImage& i) {
         i = MakePackedImage(kProgram, 0);
         i.stored_body[0] = 'R';
       }),
       1015, "SCRIPACK(1015): Runtime Corruption Detected\a\n"},
      {"ExpandedLength 101 short",
       Changed([&](PackedImage& i) { i.header.ExpandedLength = long_length - 101; }, long_program),
       1016, "SCRIPACK(1016): Decompress of rexx code failed (CompressRc=1)\a\n"},
      {"ExpandedLength + 100 past 32 bits",
       Changed([](PackedImage& i) { i.header.ExpandedLength = 0xFFFFFF9C; }), 1016,
       "SCRIPACK(1016): Decompress of rexx code failed (CompressRc=2)\a\n"},
      {"expansion buffer beyond the heap",
       Changed([](PackedImage& i) { i.header.ExpandedLength = 0xFFFFFF9B; }), 1003,
       "SCRIPACK(1003): Allocate(4294967295) for rexx code failed ({path})\a\n", true},
  });
}

TEST_F(ContainerFailureTest, HugeStoredLengthEndsCleanly) {
  // Whether the heap grants the buffer depends on the machine; either way the
  // process ends with one of the two messages. %d shows the length as the
  // 32-bit platform the format was made for does.
  ProcessResult run = Run(Changed([](PackedImage& i) { i.header.StoredLength = 0xFFFFFFF0; }));
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  if (run.exit_code == (1003 & 0xFF)) {
    EXPECT_EQ(run.err, "SCRIPACK(1003): Allocate(4294967280) for rexx code failed (" + FullPath() +
                           ")\a\n");
  } else {
    EXPECT_EQ(run.exit_code, 1011 & 0xFF);
    EXPECT_EQ(run.err, "SCRIPACK(1011): Read 8/-16 bytes of rexx code at 0x00E0 (" + FullPath() +
                           ")\n\a\n");
  }
}

TEST_F(ContainerFailureTest, FileCutAtEveryLengthEndsWithItsCode) {
  const std::string file = ValidFile();
  ASSERT_EQ(file.size(), kBodyAt + kProgram.size());
  const std::string path = FullPath();
  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    ProcessResult run = Run(Raw(file.substr(0, length)));
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    std::string expected;
    int code;
    if (length < kMzHeaderSize) {
      code = 1006, expected = "Can't read OLD exe header (" + path + ")";
    } else if (length < kContainerAt) {
      code = 1007, expected = "Can't read NEW exe header (" + path + ")";
    } else if (length < kBodyAt) {
      code = 1013, expected = "Can't read C5$ header (" + path + ")";
    } else {
      code = 1011, expected = "Read " + std::to_string(length - kBodyAt) + "/" +
                              std::to_string(kProgram.size()) + " bytes of rexx code at 0x00E0 (" +
                              path + ")\n";
    }
    EXPECT_EQ(run.exit_code, code & 0xFF);
    EXPECT_EQ(run.err, "SCRIPACK(" + std::to_string(code) + "): " + expected + "\a\n");
  }
}

// Loading returns normally, so these run in-process.
class LoadRexxCodeTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(LoadRexxCodeTest, FieldsNobodyExaminesAndTrailingBytesHaveNoEffect) {
  struct Case {
    const char* name;
    std::function<void(PackedImage&)> change;
  };
  const std::vector<Case> cases = {
      {"as written", [](PackedImage&) {}},
      {"HeaderLength 0", [](PackedImage& i) { i.header.HeaderLength = 0; }},
      {"HeaderLength 99", [](PackedImage& i) { i.header.HeaderLength = 99; }},
      {"Stamp all ones", [](PackedImage& i) { i.header.Stamp = 0xFFFFFFFF; }},
      {"Reserved filled", [](PackedImage& i) { std::fill_n(i.header.Reserved, 24, 0xEE); }},
      {"Checksum upper bytes", [](PackedImage& i) { i.header.Checksum |= 0xABCD0000; }},
      {"debug-information length", [](PackedImage& i) { i.code_length_field = 0xFFFFFFFF; }},
      {"bytes behind the body", [](PackedImage& i) { i.trailer = std::string(4096, 'x'); }},
      {"LX at 0x80, container at 0x6AF0", [](PackedImage& i) {
         i.new_header_offset = 0x80;
         i.code_offset = 0x6AF0;
       }},
      {"container ahead of the LX header", [](PackedImage& i) {
         i.new_header_offset = 0x200;
         i.code_offset = 0x80;
       }},
  };
  const std::string path = dir_.File("tool");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedImage image = ValidImage();
    c.change(image);
    WriteFile(path, SerializePackedImage(image));

    RexxCodeHeader header{};
    BodyBuffer body;
    ContainerPlace place;
    ASSERT_TRUE(Passed(ReadRexxCode(&header, &body, path.c_str(), &place)));
    ASSERT_EQ(body.length, image.stored_body.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body.data()), body.length), image.stored_body);
    EXPECT_EQ(header.HeaderLength, image.header.HeaderLength);
    EXPECT_EQ(header.Stamp, image.header.Stamp);
    EXPECT_EQ(header.Checksum, image.header.Checksum);
    EXPECT_EQ(header.KeyField, image.header.KeyField);
    EXPECT_EQ(std::string(header.Reserved, header.Reserved + 24),
              std::string(image.header.Reserved, image.header.Reserved + 24));
  }
}

TEST(RexxCodeHeaderTest, FieldsAreLittleEndianAtTheirOffsets) {
  uint8_t bytes[kRexxCodeHeaderSize];
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  RexxCodeHeader header = DecodeRexxCodeHeader(bytes);
  EXPECT_EQ(header.Magic, 0x0201);
  EXPECT_EQ(header.HeaderLength, 0x0403);
  EXPECT_EQ(header.StoredLength, 0x08070605u);
  EXPECT_EQ(header.ExpandedLength, 0x0C0B0A09u);
  EXPECT_EQ(header.CodeForm, 0x100F0E0Du);
  EXPECT_EQ(header.Stamp, 0x14131211u);
  EXPECT_EQ(header.Checksum, 0x18171615u);
  EXPECT_EQ(header.KeyField, 0x1C1B1A19u);
  EXPECT_EQ(header.Reserved[0], 0x1D);
  EXPECT_EQ(header.Reserved[23], 0x34);

  uint8_t again[kRexxCodeHeaderSize];
  EncodeRexxCodeHeader(header, again);
  EXPECT_EQ(std::string(again, again + sizeof again), std::string(bytes, bytes + sizeof bytes));
}

}  // namespace
