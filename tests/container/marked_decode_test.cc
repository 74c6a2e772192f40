// Decoding a marked container's codes: zstd in the expansion step, the hash
// folded into the chunked pass, and the verdicts on damaged ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "build_config.h"
#include "container/checksum.h"
#include "container/code_hash.h"
#include "container/decode_stored_code.h"
#include "container/scramble.h"
#include "container/store_code.h"

namespace {

// A nonzero key, so that the loops also cover scrambled storage; paired with 0, which the
// damaged-frame test treats as no scrambling at all.
constexpr uint32_t kKey = 0x0BADC0DE;

// Text that compresses, as programs do, long enough for several chunks.
std::string Program(std::size_t length) {
  // The fixed seed makes the text the same on every run, so a failing length reproduces exactly.
  std::mt19937 random(7);
  std::string text;
  while (text.size() < length) text += "say 'line " + std::to_string(random() % 1000) + "'\n";
  // Cut to exactly `length`, so the last line may be partial; a length of 1 leaves only "s".
  text.resize(length);
  return text;
}

struct Outcome {
  int rc = 0;
  std::string bytes;
  DecodedCodeSums sums;
  // Starts true and stays false once any guard byte differs from the fill value.
  bool guard_intact = true;
};

// Decodes `stored` as the runtime does, into a buffer of `capacity` bytes
// followed by guard bytes that nothing may touch.
Outcome Decode(std::string stored, const StoredCodeForm& form, uint32_t capacity) {
  // Extra bytes behind the capacity that a decoder overrunning its buffer would change.
  constexpr std::size_t kGuard = 4096;
  std::vector<uint8_t> buffer(capacity + kGuard, 0xA5);
  auto* bytes = reinterpret_cast<uint8_t*>(&stored[0]);
  auto length = static_cast<uint32_t>(stored.size());
  Outcome outcome;
  // Goes in as the capacity and comes back as the number of bytes produced.
  uint32_t produced = capacity;
  // Only forms that need expansion get the buffer; otherwise decoding happens in place on
  // `stored`, which is a by-value copy, so the caller's string is untouched.
  uint8_t* expanded = NeedsExpansion(form) ? buffer.data() : nullptr;
  outcome.rc = DecodeStoredCode(form, bytes, length, expanded, &produced, &outcome.sums);
  const uint8_t* result = expanded != nullptr ? expanded : bytes;
  outcome.bytes.assign(reinterpret_cast<const char*>(result), produced);
  // Only the bytes past `capacity` are checked; the part below may be written freely.
  for (std::size_t i = capacity; i < buffer.size(); ++i) {
    outcome.guard_intact = outcome.guard_intact && buffer[i] == 0xA5;
  }
  return outcome;
}

StoredCodeForm Form(uint32_t key, bool compressed, uint32_t expanded_length) {
  StoredCodeForm form;
  form.scramble_key = key;
  form.compressed = compressed;
  // Always hashed here, so every decode also fills the hash in `sums`.
  form.hashed = true;
  form.expanded_length = expanded_length;
  return form;
}

TEST(MarkedDecodeTest, EveryFormRoundTripsWithItsChecksumAndHash) {
  for (std::size_t length : {1u, 700u, 5000u, 300000u}) {
    for (uint32_t key : {0u, kKey}) {
      for (bool compress : {false, true}) {
        SCOPED_TRACE(::testing::Message() << length << " key " << key << " compress " << compress);
        std::string program = Program(length);
        StoredCode stored = StoreCode(program, key, compress);
        // Derived from the stored flags because StoreCode may store uncompressed even when asked
        // to compress.
        bool compressed = stored.flags == kFlagCompressed;
        // Short codes are never compressed.
        EXPECT_EQ(compressed, compress && length >= kMinCompressedLength);
        // The decode buffer is the expanded length plus kExpansionSlack.
        Outcome outcome = Decode(stored.bytes, Form(key, compressed, stored.expanded_length),
                                 stored.expanded_length + kExpansionSlack);
        EXPECT_EQ(outcome.rc, 0);
        EXPECT_EQ(outcome.bytes, program);
        const auto* plain = reinterpret_cast<const uint8_t*>(program.data());
        // Both sums are over the plain text and must match a fresh computation as well as what
        // StoreCode recorded.
        EXPECT_EQ(outcome.sums.checksum, RexxCodeChecksum(plain, program.size()));
        EXPECT_EQ(outcome.sums.checksum, stored.checksum);
        EXPECT_EQ(outcome.sums.hash, HashRexxCode(plain, program.size()));
        EXPECT_EQ(outcome.sums.hash, stored.hash);
      }
    }
  }
}

// Whatever a frame claims or holds, zstd writes only into the capacity given;
// each failure has its CompressRc.
TEST(MarkedDecodeTest, DamagedFramesFailWithTheirCodeAndNeverWritePastTheBuffer) {
  const std::string program = Program(200000);
  // The frame is kept unscrambled here; each case is scrambled per key just before decoding.
  const std::string frame = CompressCode(program);
  const auto n = static_cast<uint32_t>(program.size());
  struct Case {
    const char* name;
    std::string stored;
    uint32_t expanded_length;
    uint32_t capacity;
    int rc;
  };
  std::string bad_magic = frame;
  bad_magic[0] ^= 0x01;
  std::string damaged_block = frame;
  // Overwrites bytes 20 to 59 of the frame with 0xFF.
  for (std::size_t i = 20; i < 60; ++i) damaged_block[i] = '\xFF';
  const Case cases[] = {
      {"whole", frame, n, n + 100, 0},
      {"exactly the capacity", frame, n, n, 0},
      {"expands past a small buffer", frame, 100, 200, kExpandLengthDiffers},
      {"expands past the buffer by one", frame, n - 1, n - 1, kExpandLengthDiffers},
      {"shorter than ExpandedLength", frame, n + 1, n + 101, kExpandLengthDiffers},
      {"cut short", frame.substr(0, frame.size() - 5), n, n + 100, kExpandZstdError},
      {"cut to its first byte", frame.substr(0, 1), n, n + 100, kExpandZstdError},
      {"not a frame", "return 0 /* no frame */", 23, 123, kExpandZstdError},
      {"a damaged frame magic", bad_magic, n, n + 100, kExpandZstdError},
      {"a damaged block", damaged_block, n, n + 100, kExpandZstdError},
      {"junk behind the frame", frame + "junk!", n, n + 100, kExpandZstdError},
  };
  // Every case runs unscrambled and scrambled, so scrambling never changes which code a damaged
  // frame gets.
  for (uint32_t key : {0u, kKey}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " key " << key);
      std::string stored = c.stored;
      if (key != 0) {
        ScrambleRexxCode(key, reinterpret_cast<uint8_t*>(&stored[0]),
                         static_cast<uint32_t>(stored.size()));
      }
      Outcome outcome = Decode(stored, Form(key, true, c.expanded_length), c.capacity);
      EXPECT_EQ(outcome.rc, c.rc);
      // Checked for every case, including the failing ones: no frame may write past the capacity.
      EXPECT_TRUE(outcome.guard_intact);
      // Output is only compared on success; a failed decode may leave partial bytes.
      if (c.rc == 0) {
        EXPECT_EQ(outcome.bytes, program);
      }
    }
  }
}

// The 16-bit checksum is blind to where a byte is; the hash is not.
TEST(MarkedDecodeTest, SwappedBytesKeepTheChecksumButNotTheHash) {
  std::string program = "say 'ab'; return 1";
  StoredCode stored = StoreCode(program, 0, false);
  // Bytes 5 and 6 are the 'a' and 'b' inside the quotes, giving "say 'ba'".
  std::swap(stored.bytes[5], stored.bytes[6]);
  // A capacity of 0 still returns the whole text, as this uncompressed form is decoded in place.
  Outcome outcome = Decode(stored.bytes, Form(0, false, stored.expanded_length), 0);
  EXPECT_EQ(outcome.rc, 0);
  EXPECT_EQ(outcome.bytes, "say 'ba'; return 1");
  EXPECT_EQ(outcome.sums.checksum, stored.checksum);
  EXPECT_NE(outcome.sums.hash, stored.hash);
  // The `true` argument asks for the hash to be compared; with `false`, the same sums pass below.
  Verdict verdict = CheckSums(outcome.sums, stored.checksum, true, stored.hash);
  EXPECT_EQ(verdict.code, 1015);
  EXPECT_EQ(verdict.message, "Runtime Corruption Detected");
  EXPECT_TRUE(Passed(CheckSums(outcome.sums, stored.checksum, false, stored.hash)));
}

}  // namespace
