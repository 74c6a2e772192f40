#include "build_config.h"
#include "container/byte_order.h"
#include "container/portable_decode.h"
#include "container/prefetch.h"
#include "container/rexx_code.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

// Each plain byte is the previous plain byte XOR the stored byte XOR a mask
// that depends on its distance t from the end of the body: t itself (mod 256)
// and key byte t mod 4, least significant first. The last byte takes k0.
//
// So plain[i] is the chaining byte XOR every (stored ^ mask) byte up to i: a
// prefix XOR, done here a block of bytes at a time. Within a block the prefix
// comes from shift-XORs; between blocks only the chaining byte passes, one
// XOR per block, so the blocks do not wait on each other's full computation.
namespace {

constexpr uint32_t kWordSize = 8;
// The mask repeats every 256 bytes (the count byte) and every 4 (the key byte).
constexpr uint32_t kMaskPeriod = 256;
constexpr uint32_t kWordsPerPeriod = kMaskPeriod / kWordSize;
static_assert(kMaskPeriod == kPrefetchStep);
constexpr uint64_t kEveryByte = 0x0101010101010101u;

// mask[m] serves every position i with i mod 256 == m: t = bytes_to_end-1-i
// agrees with bytes_to_end-1-m modulo 256 (and so modulo 4), wrapping
// included.
void FillMask(uint32_t key, uint32_t bytes_to_end, uint8_t (&mask)[kMaskPeriod]) {
  for (uint32_t m = 0; m < kMaskPeriod; ++m) {
    uint32_t t = bytes_to_end - 1 - m;
    mask[m] = static_cast<uint8_t>(t ^ key >> (8 * (t % 4)));
  }
}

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

#if defined(__x86_64__)
// SSE2 is part of every x86-64 processor, so this path needs no run-time
// check. The same scheme as the words, sixteen bytes at a time: the chaining
// byte is carried broadcast into every byte of a vector.
constexpr uint32_t kVectorSize = 16;
constexpr uint32_t kVectorsPerPeriod = kMaskPeriod / kVectorSize;

// Byte j of the result is the XOR of bytes 0 to j of `v`.
inline __m128i PrefixXor(__m128i v) {
  v = _mm_xor_si128(v, _mm_slli_si128(v, 1));
  v = _mm_xor_si128(v, _mm_slli_si128(v, 2));
  v = _mm_xor_si128(v, _mm_slli_si128(v, 4));
  return _mm_xor_si128(v, _mm_slli_si128(v, 8));
}

// Every byte of the result is the last byte of `v`.
inline __m128i BroadcastLastByte(__m128i v) {
  v = _mm_unpackhi_epi8(v, v);       // 16-bit lane 7 holds byte 15 twice
  v = _mm_shufflehi_epi16(v, 0xFF);  // and so do lanes 4 to 7
  return _mm_unpackhi_epi64(v, v);
}

// The next chain depends on this vector only through one XOR with its local
// prefix, which is computed apart from the chain, so vectors overlap.
inline __m128i DescrambleVector(uint8_t* at, __m128i mask_prefix, __m128i chain) {
  auto* vector = reinterpret_cast<__m128i*>(at);
  __m128i local = _mm_xor_si128(PrefixXor(_mm_loadu_si128(vector)), mask_prefix);
  _mm_storeu_si128(vector, _mm_xor_si128(local, chain));
  return _mm_xor_si128(chain, BroadcastLastByte(local));
}

// Descrambles the whole vectors of the chunk from its start; returns how
// many bytes it did. `*chain` is the byte before them and becomes their last.
uint32_t DescrambleVectors(uint32_t key, uint8_t* chain, uint8_t* buffer, uint32_t length,
                           uint32_t bytes_to_end) {
  uint8_t mask[kMaskPeriod];
  FillMask(key, bytes_to_end, mask);
  __m128i mask_prefix[kVectorsPerPeriod];
  for (uint32_t v = 0; v < kVectorsPerPeriod; ++v) {
    mask_prefix[v] = PrefixXor(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask) + v));
  }
  __m128i chain_vector = _mm_set1_epi8(static_cast<char>(*chain));
  uint32_t i = 0;
  for (; length - i >= kMaskPeriod; i += kMaskPeriod) {
    PrefetchStepAhead(buffer, i, length);
    for (uint32_t v = 0; v < kVectorsPerPeriod; ++v) {
      chain_vector = DescrambleVector(buffer + i + v * kVectorSize, mask_prefix[v], chain_vector);
    }
  }
  for (uint32_t v = 0; length - i >= kVectorSize; i += kVectorSize, ++v) {
    chain_vector = DescrambleVector(buffer + i, mask_prefix[v], chain_vector);
  }
  *chain = static_cast<uint8_t>(_mm_cvtsi128_si32(chain_vector));
  return i;
}
#endif

}  // namespace

uint8_t DescrambleRexxCodeChunkPortable(uint32_t key, uint8_t chain, uint8_t* buffer,
                                        uint32_t length, uint32_t bytes_to_end) {
  uint8_t mask[kMaskPeriod];
  FillMask(key, bytes_to_end, mask);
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

uint8_t DescrambleRexxCodeChunk(uint32_t key, uint8_t chain, uint8_t* buffer, uint32_t length,
                                uint32_t bytes_to_end) {
  uint32_t done = 0;
#if defined(__x86_64__)
  done = DescrambleVectors(key, &chain, buffer, length, bytes_to_end);
#endif
  // The rest, shorter than a vector, is a chunk of its own.
  return DescrambleRexxCodeChunkPortable(key, chain, buffer + done, length - done,
                                         bytes_to_end - done);
}

void DescrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length) {
  DescrambleRexxCodeChunk(key, kInitialChainByte, buffer, length, length);
}
