// The fast descrambler and the closed-form checksum against byte-at-a-time
// models written straight from their definitions, on random bodies of many
// lengths, keys and buffer alignments. Both the forms the build uses and the
// word-at-a-time forms behind them (the only ones on some processors) are
// checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "build_config.h"
#include "container/checksum.h"
#include "container/decode_forms.h"
#include "container/descramble.h"
#include "container/rexx_code.h"
#include "container/scramble.h"
#include "tests/support/reference_models.h"

namespace {

template <DescrambleForm form>
void DescrambleIn(uint32_t key, uint8_t* buffer, uint32_t length) {
  DescrambleRexxCodeChunkIn(form, key, kInitialChainByte, buffer, length, length);
}

uint16_t PortableChecksum(const uint8_t* buffer, uint32_t length) {
  return RexxCodeChecksumOfSum(RexxCodeByteSumPortable(buffer, length), length);
}

struct Descrambler {
  const char* name;
  DescrambleForm form;  // skipped, saying so, where the processor lacks it
  void (*descramble)(uint32_t key, uint8_t* buffer, uint32_t length);
};
const Descrambler kDescramblers[] = {
    {"DescrambleRexxCode", DescrambleForm::kWords, DescrambleRexxCode},
    {"words", DescrambleForm::kWords, DescrambleIn<DescrambleForm::kWords>},
    {"SSE2", DescrambleForm::kSse2, DescrambleIn<DescrambleForm::kSse2>},
    {"AVX2", DescrambleForm::kAvx2, DescrambleIn<DescrambleForm::kAvx2>}};

// The form's name in test names and messages, rather than the record's bytes.
void PrintTo(const Descrambler& descrambler, std::ostream* out) { *out << descrambler.name; }

struct Checksummer {
  const char* name;
  uint16_t (*checksum)(const uint8_t* buffer, uint32_t length);
};
const Checksummer kChecksummers[] = {{"RexxCodeChecksum", RexxCodeChecksum},
                                     {"portable", PortableChecksum}};

const uint32_t kLengths[] = {0,   1,   2,   3,   4,   5,   6,    7,    8,    9,     15,
                             16,  17,  31,  32,  33,  255, 256,  257,  511,  1023,  1024,
                             1025, 4093, 65535, 65536, 65537, 100003, 3u << 20, (5u << 20) + 3};
const uint32_t kKeys[] = {0x00000001, 0xFFFFFFFF, 0x6B2F00D1, 0x80000000, 0x000000FF,
                          0x12345678, 0xA5A5A5A5};
const std::size_t kOffsets[] = {0, 1, 3, 5, 7};  // where the body starts past an aligned block

// Descrambles `stored` placed `offset` bytes into a buffer with guard bytes
// on both sides, which must stay as they were.
void ExpectDescramblesAsModel(const Descrambler& descrambler, uint32_t key,
                              const std::vector<uint8_t>& stored, std::size_t offset) {
  SCOPED_TRACE(std::string(descrambler.name) + " length " + std::to_string(stored.size()) +
               " key " + std::to_string(key) + " offset " + std::to_string(offset));
  const auto length = static_cast<uint32_t>(stored.size());
  std::vector<uint8_t> expected(stored);
  ReferenceDescramble(key, expected.data(), length);

  std::vector<uint8_t> buffer(offset + length + 8, 0xEE);
  std::copy(stored.begin(), stored.end(), buffer.begin() + offset);
  descrambler.descramble(key, buffer.data() + offset, length);
  ASSERT_EQ(std::vector<uint8_t>(buffer.begin() + offset, buffer.begin() + offset + length),
            expected);
  for (std::size_t j = 0; j < offset; ++j) ASSERT_EQ(buffer[j], 0xEE);
  for (std::size_t j = offset + length; j < buffer.size(); ++j) ASSERT_EQ(buffer[j], 0xEE);
}

// Each descrambler on its own, so that a form this processor lacks shows as
// skipped rather than passing unchecked.
class DescrambleFormTest : public ::testing::TestWithParam<Descrambler> {
 protected:
  void SetUp() override {
    if (!DescrambleFormAvailable(GetParam().form)) {
      GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " form";
    }
  }
};

TEST_P(DescrambleFormTest, DescrambleMatchesByteAtATimeModel) {
  std::mt19937 random(1);
  for (uint32_t length : kLengths) {
    std::vector<uint8_t> stored = RandomBytes(&random, length);
    for (uint32_t key : kKeys) {
      // Large bodies are costly for the byte-at-a-time model; a few keys do.
      if (length > 100000 && key != kKeys[0] && key != kKeys[2]) continue;
      for (std::size_t offset : kOffsets) {
        ExpectDescramblesAsModel(GetParam(), key, stored, offset);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The 16- and 32-byte blocks of the vector forms and the 256-byte mask period:
// lengths around their multiples, at every alignment within a vector.
TEST_P(DescrambleFormTest, DescrambleAroundBlockEdgesMatchesModel) {
  std::mt19937 random(4);
  for (uint32_t length : {15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 63u, 64u, 65u, 255u, 256u, 257u,
                          271u, 272u, 273u, 287u, 288u, 289u}) {
    std::vector<uint8_t> stored = RandomBytes(&random, length);
    for (uint32_t key : {0xFFFFFFFFu, 0x6B2F00D1u, 0x12345678u}) {
      for (std::size_t offset = 0; offset < 16; ++offset) {
        ExpectDescramblesAsModel(GetParam(), key, stored, offset);
        if (HasFatalFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DecodeSpeedupTest, DescrambleFormTest, ::testing::ValuesIn(kDescramblers),
                         [](const ::testing::TestParamInfo<Descrambler>& info) {
                           return std::string(info.param.name);
                         });

TEST(DecodeSpeedupTest, ScrambleThenDescrambleGivesTheProgramBack) {
  std::mt19937 random(2);
  for (uint32_t length : {1u, 9u, 257u, 65537u}) {
    SCOPED_TRACE("length " + std::to_string(length));
    std::vector<uint8_t> program = RandomBytes(&random, length);
    std::vector<uint8_t> buffer(program);
    ScrambleRexxCode(0x6B2F00D1, buffer.data(), length);
    DescrambleRexxCode(0x6B2F00D1, buffer.data(), length);
    EXPECT_EQ(buffer, program);
  }
}

TEST(DecodeSpeedupTest, ChecksumMatchesByteAtATimeModel) {
  std::mt19937 random(3);
  for (uint32_t length : kLengths) {
    std::vector<uint8_t> bytes = RandomBytes(&random, length);
    for (std::size_t offset : kOffsets) {
      std::vector<uint8_t> buffer(offset + length);
      std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
      for (const Checksummer& checksummer : kChecksummers) {
        SCOPED_TRACE(std::string(checksummer.name) + " length " + std::to_string(length) +
                     " offset " + std::to_string(offset));
        EXPECT_EQ(checksummer.checksum(buffer.data() + offset, length),
                  ReferenceChecksum(bytes.data(), length));
      }
    }
  }
}

// All 0xFF bytes fill the lanes of the word and vector sums as far as they go.
TEST(DecodeSpeedupTest, ChecksumOfSaturatedBytesMatchesModel) {
  for (uint32_t length : {1023u, 1024u, 1025u, 2048u, 70001u}) {
    std::vector<uint8_t> bytes(length, 0xFF);
    for (const Checksummer& checksummer : kChecksummers) {
      SCOPED_TRACE(std::string(checksummer.name) + " length " + std::to_string(length));
      EXPECT_EQ(checksummer.checksum(bytes.data(), length),
                ReferenceChecksum(bytes.data(), length));
    }
  }
}

TEST(DecodeSpeedupTest, ChecksumOfKnownBytes) {
  const uint8_t abc[] = {0x61, 0x62, 0x63};
  EXPECT_EQ(RexxCodeChecksum(abc, 3), 0x0A3B);
  EXPECT_EQ(RexxCodeChecksum(nullptr, 0), 0x912);
}

// n(n-1)/2 no longer fits 32 bits once n passes 2^16; the closed form must
// still agree with the running sum. Zero bytes isolate the count term.
TEST(DecodeSpeedupTest, ChecksumCountTermPastThirtyTwoBits) {
  for (uint32_t length : {65536u, 65537u, 92682u, 92683u, 131071u, (16u << 20) + 1}) {
    SCOPED_TRACE("length " + std::to_string(length));
    std::vector<uint8_t> zeros(length, 0);
    EXPECT_EQ(RexxCodeChecksum(zeros.data(), length), ReferenceChecksum(zeros.data(), length));
  }
}

}  // namespace
