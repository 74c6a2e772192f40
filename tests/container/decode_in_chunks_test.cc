// VerifyRexxCode works through a scrambled body a chunk at a time; its result
// must be that of three whole-body passes done byte by byte: descramble,
// copy, checksum. Bodies straddle the chunk boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "build_config.h"
#include "container/decode_rexx_code.h"
#include "container/descramble.h"
#include "container/rexx_code.h"
#include "launcher/fatal_error.h"
#include "tests/support/child_process.h"
#include "tests/support/reference_models.h"

namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

constexpr uint32_t kChunk = kDecodeChunkSize;

// The three passes, each straight from its definition.
struct ModelResult {
  std::vector<uint8_t> body;
  uint16_t checksum;
};

ModelResult ModelDecode(uint32_t key, const std::vector<uint8_t>& stored) {
  std::vector<uint8_t> descrambled(stored);
  const auto n = static_cast<uint32_t>(descrambled.size());
  ReferenceDescramble(key, descrambled.data(), n);
  ModelResult result;
  result.body = descrambled;  // the expansion step is a copy
  result.checksum = ReferenceChecksum(result.body.data(), n);
  return result;
}

RexxCodeHeader HeaderFor(uint32_t key, uint32_t length, uint16_t checksum) {
  RexxCodeHeader header{};
  header.Magic = kRexxCodeMagic;
  header.HeaderLength = kRexxCodeHeaderSize;
  header.StoredLength = length;
  header.ExpandedLength = length;
  header.CodeForm = kCodeFormSource;
  header.Checksum = checksum;
  header.KeyField = key ^ kKeyConstant;
  return header;
}

struct Decoded {
  uint32_t scramble_key;
  std::vector<uint8_t> body;
};

// As the run sequence calls it: on a heap buffer holding the stored body.
Decoded Decode(const RexxCodeHeader& header, const std::vector<uint8_t>& stored) {
  BodyBuffer body;
  body.bytes.reset(static_cast<uint8_t*>(std::malloc(stored.size() + 1)));
  if (!stored.empty()) std::memcpy(body.data(), stored.data(), stored.size());
  body.length = static_cast<uint32_t>(stored.size());
  Decoded result;
  EndOnRefusal(VerifyRexxCode(header, &body, "/x/tool", &result.scramble_key));
  result.body.assign(body.data(), body.data() + body.length);
  return result;
}

const uint32_t kLengths[] = {0,          1,          kChunk - 1, kChunk,
                             kChunk + 1, 2 * kChunk, 3 * kChunk + 77};
const uint32_t kKeys[] = {0x00000001, 0xFFFFFFFF, 0x6B2F00D1, 0x80000000, 0x000000FF,
                          0x12345678, 0xA5A5A5A5, 0x0BADC0DE};

TEST(DecodeInChunksTest, MatchesThreeWholeBodyPasses) {
  std::mt19937 random(8);
  for (uint32_t length : kLengths) {
    std::vector<uint8_t> stored = RandomBytes(&random, length);
    for (uint32_t key : kKeys) {
      SCOPED_TRACE("length " + std::to_string(length) + " key " + std::to_string(key));
      ModelResult model = ModelDecode(key, stored);
      // In a child: a checksum other than the model's ends it with 1015.
      ProcessResult child = RunInChild([&] {
        Decoded decoded = Decode(HeaderFor(key, length, model.checksum), stored);
        std::printf("%u\n", decoded.scramble_key);
        if (!decoded.body.empty()) {
          std::fwrite(decoded.body.data(), 1, decoded.body.size(), stdout);
        }
      });
      ASSERT_TRUE(child.exited) << child.err;
      ASSERT_EQ(child.err, "");
      ASSERT_EQ(child.exit_code, 0);
      ASSERT_EQ(child.out, std::to_string(key) + "\n" +
                               std::string(model.body.begin(), model.body.end()));
    }
  }
}

// The last chunk is checked like every other: a body damaged there (its last
// byte, and the first byte of the last chunk) still ends with 1015.
TEST(DecodeInChunksTest, BodyDamagedInTheLastChunkEndsWith1015) {
  std::mt19937 random(9);
  for (uint32_t length : {kChunk + 1, 2 * kChunk, 3 * kChunk + 77}) {
    std::vector<uint8_t> stored = RandomBytes(&random, length);
    const uint32_t key = 0x6B2F00D1;
    const uint16_t checksum = ModelDecode(key, stored).checksum;
    for (uint32_t at : {length - 1, (length - 1) / kChunk * kChunk}) {
      SCOPED_TRACE("length " + std::to_string(length) + " damaged at " + std::to_string(at));
      std::vector<uint8_t> damaged(stored);
      damaged[at] ^= 0x20;
      ASSERT_NE(ModelDecode(key, damaged).checksum, checksum);  // else no damage shows
      EXPECT_EXIT(Decode(HeaderFor(key, length, checksum), damaged), ExitedWithCode(1015 & 0xFF),
                  Eq(std::string("SCRIPACK(1015): Runtime Corruption Detected\a\n")));
    }
  }
}

// The capacity bounds the whole output, not each chunk: a body that fits
// exactly decodes, one byte more is refused wherever the shortfall falls.
TEST(DecodeInChunksTest, CapacityCoversTheWholeBody) {
  std::mt19937 random(10);
  const uint32_t key = 0x12345678;
  const uint32_t length = 3 * kChunk + 77;
  std::vector<uint8_t> stored = RandomBytes(&random, length);
  ModelResult model = ModelDecode(key, stored);

  RexxCodeHeader exact = HeaderFor(key, length, model.checksum);
  exact.ExpandedLength = length - kExpansionSlack;
  EXPECT_EQ(Decode(exact, stored).body, model.body);

  for (uint32_t expanded : {length - kExpansionSlack - 1, kChunk, 0u}) {
    SCOPED_TRACE("ExpandedLength " + std::to_string(expanded));
    RexxCodeHeader header = HeaderFor(key, length, model.checksum);
    header.ExpandedLength = expanded;
    EXPECT_EXIT(Decode(header, stored), ExitedWithCode(1016 & 0xFF),
                Eq(std::string("SCRIPACK(1016): Decompress of rexx code failed (CompressRc=1)\a\n")));
  }
}

// The chunk descrambler continues wherever a body is split, not only at the
// chunk size VerifyRexxCode uses.
TEST(DecodeInChunksTest, DescramblingInPiecesMatchesTheWholeBody) {
  std::mt19937 random(11);
  const uint32_t length = 3001;
  const uint32_t key = 0xA5A5A5A5;
  std::vector<uint8_t> whole = RandomBytes(&random, length);
  std::vector<uint8_t> pieces(whole);
  DescrambleRexxCode(key, whole.data(), length);

  uint8_t chain = kInitialChainByte;
  uint32_t done = 0;
  for (uint32_t piece : {1u, 7u, 8u, 15u, 16u, 17u, 33u, 255u, 257u, 1000u, 0u, 1392u}) {
    chain = DescrambleRexxCodeChunk(key, chain, pieces.data() + done, piece, length - done);
    done += piece;
  }
  ASSERT_EQ(done, length);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(chain, whole.back());
}

}  // namespace
