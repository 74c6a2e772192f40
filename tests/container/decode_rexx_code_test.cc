// Descrambling, expansion and the checksum, in-process; failures as death tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "build_config.h"
#include "container/checksum.h"
#include "container/decode_rexx_code.h"
#include "container/descramble.h"
#include "container/expand.h"
#include "container/rexx_code.h"
#include "container/scramble.h"
#include "launcher/fatal_error.h"
#include "tests/support/packed_image.h"

namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Takes the stored bytes by value, so the in-place descrambling works on a copy and the caller's
// vector is left as it was.
std::string Descrambled(uint32_t key, std::vector<uint8_t> stored) {
  DescrambleRexxCode(key, stored.data(), static_cast<uint32_t>(stored.size()));
  return std::string(stored.begin(), stored.end());
}

// Each plain byte XOR the plain byte before it (the initial chaining byte for
// the first): what the count and the key byte contributed at that position
// when every stored byte is 0.
std::vector<uint8_t> ChainSteps(const std::string& plain) {
  std::vector<uint8_t> steps;
  // The first plain byte is chained on kInitialChainByte, as the descrambler does, so the first
  // step isolates the count and key byte alone.
  uint8_t previous = kInitialChainByte;
  for (char c : plain) {
    steps.push_back(static_cast<uint8_t>(previous ^ static_cast<uint8_t>(c)));
    previous = static_cast<uint8_t>(c);
  }
  return steps;
}

// With a one-byte body the count t is 0, so the plain byte is the chain byte XOR key byte k0 XOR
// the stored byte; for key 0x11223344, k0 is 0x44, the least significant byte.
TEST(DescrambleTest, OneByteBodyTakesTheChainByteAndK0) {
  for (uint8_t stored : {0x00, 0x5A, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(stored));
    std::string plain = Descrambled(0x11223344, {stored});
    EXPECT_EQ(static_cast<uint8_t>(plain[0]), kInitialChainByte ^ 0x44 ^ stored);
  }
}

TEST(DescrambleTest, FiveByteBodyUsesKeyBytesK0K3K2K1K0AndCounts4To0) {
  // k0 = 0x11 (least significant) to k3 = 0x44.
  std::string plain = Descrambled(0x44332211, std::vector<uint8_t>(5, 0));
  // Position i uses the count t = n-1-i and key byte t % 4; for five bytes t runs 4, 3, 2, 1, 0,
  // picking k0, k3, k2, k1, k0.
  EXPECT_EQ(ChainSteps(plain),
            (std::vector<uint8_t>{4 ^ 0x11, 3 ^ 0x44, 2 ^ 0x33, 1 ^ 0x22, 0 ^ 0x11}));
}

TEST(DescrambleTest, CountWrapsPast256Bytes) {
  // All key bytes alike, so each step is the count (mod 256) XOR 0x5A.
  const uint32_t n = 600;
  std::vector<uint8_t> steps = ChainSteps(Descrambled(0x5A5A5A5A, std::vector<uint8_t>(n, 0)));
  for (uint32_t i = 0; i < n; ++i) {
    // The count is reduced mod 256: position 0 of 600 has t = 599, and 599 % 256 = 87, so the
    // first step is 87 ^ 0x5A.
    ASSERT_EQ(steps[i], ((n - 1 - i) % 256) ^ 0x5A) << "position " << i;
  }
}

TEST(DescrambleTest, EmptyBodyIsLeftUntouched) {
  uint8_t guard = 0xC3;
  // A zero length must not read or write the buffer; the guard byte shows nothing was touched.
  DescrambleRexxCode(0x12345678, &guard, 0);
  EXPECT_EQ(guard, 0xC3);
}

TEST(DescrambleTest, ChangedStoredByteChangesEveryPlainByteFromThereOnByTheSameXor) {
  std::string program = "say 'hello, world'; return 0";
  std::vector<uint8_t> stored = Bytes(program);
  ScrambleRexxCode(0x0BADC0DE, stored.data(), static_cast<uint32_t>(stored.size()));
  // Each plain byte is chained on the plain byte before it, so the flip at byte 7 carries the same
  // 0x24 into every later byte, while bytes 0 to 6 come out unchanged.
  stored[7] ^= 0x24;
  std::string plain = Descrambled(0x0BADC0DE, stored);
  EXPECT_EQ(plain.substr(0, 7), program.substr(0, 7));
  for (std::size_t i = 7; i < program.size(); ++i) {
    EXPECT_EQ(plain[i] ^ program[i], 0x24) << "position " << i;
  }
}

TEST(ScrambleTest, DescramblingUndoesScrambling) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 37 + i / 7);
  for (uint32_t key : {0x00000001u, 0x0BADC0DEu, 0xFFFFFFFFu, kKeyConstant}) {
    for (std::size_t length : {0, 1, 2, 3, 4, 5, 255, 256, 257, 1000}) {
      SCOPED_TRACE(testing::Message() << std::hex << key << std::dec << " length " << length);
      std::vector<uint8_t> buffer = Bytes(text.substr(0, length));
      ScrambleRexxCode(key, buffer.data(), static_cast<uint32_t>(length));
      // Only lengths above 4 are checked for a visible change; the round trip below is checked at
      // every length, including 0.
      if (length > 4) {
        EXPECT_NE(std::string(buffer.begin(), buffer.end()), text.substr(0, length));
      }
      EXPECT_EQ(Descrambled(key, buffer), text.substr(0, length));
    }
  }
}

TEST(ChecksumTest, KnownValues) {
  EXPECT_EQ(RexxCodeChecksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0x0A3B);
  // An empty body gives the starting value 0x912. For "abc", 0x912 plus the byte sum
  // 0x61+0x62+0x63 = 0x126 plus the position sum 0+1+2 = 3 gives 0xA3B.
  EXPECT_EQ(RexxCodeChecksum(nullptr, 0), 0x912);
  uint8_t one = 0xFF;
  EXPECT_EQ(RexxCodeChecksum(&one, 1), 0x912 + 0xFF);
}

TEST(ChecksumTest, MatchesTheClosedFormPastTheWrap) {
  // Long enough for both the byte sum and n(n-1)/2 to pass 2^16 many times.
  const uint64_t n = 100000;
  std::vector<uint8_t> body(n);
  uint64_t byte_sum = 0;
  for (uint64_t i = 0; i < n; ++i) byte_sum += body[i] = static_cast<uint8_t>(i * 131 + 7);
  // Kept in 64 bits and reduced mod 65536 only at the end, so the expectation itself never wraps;
  // here n(n-1)/2 is 4,999,950,000, past 2^32 as well.
  uint64_t expected = (0x912 + byte_sum + n * (n - 1) / 2) % 65536;
  EXPECT_EQ(RexxCodeChecksum(body.data(), static_cast<uint32_t>(n)), expected);
}

TEST(ExpandTest, CopiesWhatFitsAndRefusesWhatDoesNot) {
  const uint8_t source[5] = {1, 2, 3, 4, 5};
  uint8_t destination[6] = {9, 9, 9, 9, 9, 9};
  // Goes in as the destination's capacity and comes back as the count of bytes written.
  uint32_t produced = 5;
  EXPECT_EQ(ExpandRexxCode(destination, &produced, source, 5), 0);
  EXPECT_EQ(produced, 5u);
  EXPECT_EQ(std::memcmp(destination, source, 5), 0);

  uint8_t small[4] = {9, 9, 9, 9};
  produced = 4;
  EXPECT_EQ(ExpandRexxCode(small, &produced, source, 5), kExpandOutputTooLarge);
  // A refused expansion leaves the destination bytes as they were.
  EXPECT_EQ(std::string(small, small + 4), std::string(4, '\x09'));
}

// VerifyRexxCode on an image from the fixture builder, as the run sequence
// calls it after loading: a refusal ends the process.
struct Decoded {
  uint32_t scramble_key;
  bool buffer_replaced;
  std::string body;
};

Decoded Decode(const PackedImage& image) {
  BodyBuffer body;
  body.bytes.reset(static_cast<uint8_t*>(std::malloc(image.stored_body.size() + 1)));
  std::memcpy(body.data(), image.stored_body.data(), image.stored_body.size());
  body.length = static_cast<uint32_t>(image.stored_body.size());
  // Recorded before the call so that the comparison below can tell whether VerifyRexxCode swapped
  // in another buffer.
  uint8_t* const stored = body.data();
  Decoded result;
  // EndOnRefusal ends the process on a refusal, which is why the failing cases below run as death
  // tests.
  EndOnRefusal(VerifyRexxCode(image.header, &body, "/x/tool", &result.scramble_key));
  result.buffer_replaced = body.data() != stored;
  result.body.assign(reinterpret_cast<char*>(body.data()), body.length);
  return result;
}

const std::string kProgram = "say 'hi'; return 5";

TEST(DecodeRexxCodeTest, ScrambledBodyIsDescrambledIntoANewBuffer) {
  Decoded d = Decode(MakePackedImage(kProgram, 0x0BADC0DE));
  EXPECT_EQ(d.scramble_key, 0x0BADC0DEu);
  EXPECT_EQ(d.body, kProgram);
  EXPECT_TRUE(d.buffer_replaced);
}

TEST(DecodeRexxCodeTest, PlainBodyIsHandedOnAsStoredWhateverExpandedLength) {
  for (uint32_t expanded : {0u, 1u, 0xFFFFFF9Cu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(expanded);
    PackedImage image = MakePackedImage(kProgram, 0);
    // A key of 0 leaves KeyField equal to kKeyConstant, and the body is then handed on as stored:
    // even ExpandedLength values that refuse a scrambled body have no effect.
    ASSERT_EQ(image.header.KeyField, kKeyConstant);
    image.header.ExpandedLength = expanded;
    Decoded d = Decode(image);
    EXPECT_EQ(d.scramble_key, 0u);
    EXPECT_EQ(d.body, kProgram);
    EXPECT_FALSE(d.buffer_replaced);
  }
}

TEST(DecodeRexxCodeTest, UpperHalfOfChecksumHasNoEffect) {
  for (uint32_t key : {0u, 0x0BADC0DEu}) {
    SCOPED_TRACE(key);
    PackedImage image = MakePackedImage(kProgram, key);
    // Only the low 16 bits of Checksum are compared, so setting the upper half changes nothing.
    image.header.Checksum |= 0xFFFF0000;
    EXPECT_EQ(Decode(image).body, kProgram);
  }
}

TEST(DecodeRexxCodeTest, ExpandedLengthUpTo100BelowStoredLengthStillDecodes) {
  const std::string program = "return 0 /*" + std::string(300, '=') + "*/";
  const uint32_t stored = static_cast<uint32_t>(program.size());
  for (uint32_t shortfall : {0u, 1u, 50u, 100u}) {
    SCOPED_TRACE(shortfall);
    PackedImage image = MakePackedImage(program, 0x0BADC0DE);
    // A shortfall of up to 100 bytes is allowed; at 101 below StoredLength the expansion is
    // refused with CompressRc=1.
    image.header.ExpandedLength = stored - shortfall;
    EXPECT_EQ(Decode(image).body, program);
  }
  PackedImage image = MakePackedImage(program, 0x0BADC0DE);
  image.header.ExpandedLength = stored - 101;
  // An exit status keeps only its low 8 bits, so code 1016 is expected as 1016 & 0xFF = 248.
  EXPECT_EXIT(Decode(image), ExitedWithCode(1016 & 0xFF),
              Eq(std::string("SCRIPACK(1016): Decompress of rexx code failed (CompressRc=1)\a\n")));
}

TEST(DecodeRexxCodeTest, CapacityPast32BitsIsRefusedBeforeAllocating) {
  // 0xFFFFFF9C + 100 = 2^32, the first ExpandedLength whose capacity with the 100-byte allowance
  // no longer fits 32 bits, which gives CompressRc=2.
  for (uint32_t expanded : {0xFFFFFF9Cu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(expanded);
    PackedImage image = MakePackedImage(kProgram, 0x0BADC0DE);
    image.header.ExpandedLength = expanded;
    EXPECT_EXIT(Decode(image), ExitedWithCode(1016 & 0xFF),
                Eq(std::string("SCRIPACK(1016): Decompress of rexx code failed (CompressRc=2)\a\n")));
  }
}

TEST(DecodeRexxCodeTest, WrongKeyFieldEndsWith1015) {
  PackedImage image = MakePackedImage(kProgram, 0x0BADC0DE);
  // Flipping one bit changes the key recovered from KeyField, and the body then fails its check
  // with 1015.
  image.header.KeyField ^= 0x00000100;
  EXPECT_EXIT(Decode(image), ExitedWithCode(1015 & 0xFF),
              Eq(std::string("SCRIPACK(1015): Runtime Corruption Detected\a\n")));
}

// Scrambles as a producer built with the given settings would, so that
// containers of another build can be made here.
PackedImage ImageOfABuildWith(uint32_t key_constant, uint8_t chain_byte, uint32_t key) {
  PackedImage image = MakePackedImage(kProgram, key);
  // KeyField holds the key XOR the build's key constant, so another constant hides a different
  // key.
  image.header.KeyField = key ^ key_constant;
  uint8_t previous_plain = chain_byte;
  for (std::size_t i = 0; i < kProgram.size(); ++i) {
    auto t = static_cast<uint32_t>(kProgram.size() - 1 - i);
    auto plain = static_cast<uint8_t>(kProgram[i]);
    // The inverse of descrambling: the stored byte is the plain byte XOR the previous plain byte
    // XOR the count t XOR key byte t % 4.
    image.stored_body[i] = static_cast<char>(plain ^ previous_plain ^ t ^ (key >> (8 * (t % 4))));
    previous_plain = plain;
  }
  return image;
}

TEST(BuildSettingsTest, ContainersOfThisBuildsSettingsDecode) {
  PackedImage image = ImageOfABuildWith(kKeyConstant, kInitialChainByte, 0x0BADC0DE);
  // With this build's own settings the hand-made body matches the fixture builder's byte for byte.
  EXPECT_EQ(image.stored_body, MakePackedImage(kProgram, 0x0BADC0DE).stored_body);
  EXPECT_EQ(Decode(image).body, kProgram);
}

TEST(BuildSettingsTest, ContainersOfOtherSettingsEndWith1015) {
  struct Case {
    const char* name;
    uint32_t key_constant;
    uint8_t chain_byte;
  };
  for (const Case& c : {Case{"other key constant", kKeyConstant ^ 0x12345678, kInitialChainByte},
                        Case{"other chain byte", kKeyConstant, uint8_t(kInitialChainByte ^ 0x5A)},
                        Case{"both other", ~kKeyConstant, uint8_t(~kInitialChainByte)}}) {
    SCOPED_TRACE(c.name);
    // Whether the key constant, the chain byte or both differ, the descrambled body fails its
    // check and the process ends with 1015.
    EXPECT_EXIT(Decode(ImageOfABuildWith(c.key_constant, c.chain_byte, 0x0BADC0DE)),
                ExitedWithCode(1015 & 0xFF),
                Eq(std::string("SCRIPACK(1015): Runtime Corruption Detected\a\n")));
  }
}

}  // namespace
