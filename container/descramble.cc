#include "build_config.h"
#include "container/byte_order.h"
#include "container/prefetch.h"
#include "container/rexx_code.h"

// Each plain byte is the previous plain byte XOR the stored byte XOR a mask
// that depends on its distance t from the end of the body: t itself (mod 256)
// and key byte t mod 4, least significant first. The last byte takes k0.
//
// So plain[i] is the chaining byte XOR every (stored ^ mask) byte up to i: a
// prefix XOR, done here eight bytes at a time. Within a word the prefix comes
// from three shift-XORs; between words only the chaining byte passes, one XOR
// per word, so the words do not wait on each other's full computation.
namespace {

constexpr uint32_t kWordSize = 8;
// The mask repeats every 256 bytes (the count byte) and every 4 (the key byte).
constexpr uint32_t kMaskPeriod = 256;
constexpr uint32_t kWordsPerPeriod = kMaskPeriod / kWordSize;
static_assert(kMaskPeriod == kPrefetchStep);
constexpr uint64_t kEveryByte = 0x0101010101010101u;

// Byte j of the result is the XOR of bytes 0 to j of `word`.
inline uint64_t PrefixXor(uint64_t word) {
  word ^= word << 8;
  word ^= word << 16;
  word ^= word << 32;
  return word;
}

// Descrambles the word at `at`, whose mask share is `mask_prefix`; returns
// the chaining byte for the next one.
inline uint8_t DescrambleWord(uint8_t* at, uint64_t mask_prefix, uint8_t chain) {
  uint64_t local = PrefixXor(LoadLe64(at)) ^ mask_prefix;
  StoreLe64(at, local ^ chain * kEveryByte);
  return static_cast<uint8_t>(chain ^ local >> 56);
}

}  // namespace

uint8_t DescrambleRexxCodeChunk(uint32_t key, uint8_t chain, uint8_t* buffer, uint32_t length,
                                uint32_t bytes_to_end) {
  // mask[m] serves every position i with i mod 256 == m: t = bytes_to_end-1-i
  // agrees with bytes_to_end-1-m modulo 256 (and so modulo 4), wrapping
  // included.
  uint8_t mask[kMaskPeriod];
  for (uint32_t m = 0; m < kMaskPeriod; ++m) {
    uint32_t t = bytes_to_end - 1 - m;
    mask[m] = static_cast<uint8_t>(t ^ key >> (8 * (t % 4)));
  }
  // A prefix XOR distributes over XOR, so the masks' share is computed once.
  uint64_t mask_prefix[kWordsPerPeriod];
  for (uint32_t w = 0; w < kWordsPerPeriod; ++w) {
    mask_prefix[w] = PrefixXor(LoadLe64(mask + w * kWordSize));
  }

  uint32_t i = 0;
  for (; length - i >= kMaskPeriod; i += kMaskPeriod) {
    PrefetchStepAhead(buffer, i, length);
    for (uint32_t w = 0; w < kWordsPerPeriod; ++w) {
      chain = DescrambleWord(buffer + i + w * kWordSize, mask_prefix[w], chain);
    }
  }
  for (uint32_t w = 0; length - i >= kWordSize; i += kWordSize, ++w) {
    chain = DescrambleWord(buffer + i, mask_prefix[w], chain);
  }
  for (; i < length; ++i) {
    chain = static_cast<uint8_t>(chain ^ mask[i % kMaskPeriod] ^ buffer[i]);
    buffer[i] = chain;
  }
  return chain;
}

void DescrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length) {
  DescrambleRexxCodeChunk(key, kInitialChainByte, buffer, length, length);
}
