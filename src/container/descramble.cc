#include "build_config.h"
#include "container/byte_order.h"
#include "container/decode_forms.h"
#include "container/descramble.h"
#include "container/prefetch.h"
#include "container/rexx_code.h"

#if defined(__x86_64__)
#include <immintrin.h>
#if defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
// The C library's header spells its truth values as C's _Bool, which g++
// takes in C++ and clang++ does not.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#define SCRIPACK_C_BOOL_SPELLED
#endif
#include <sys/platform/x86.h>
#if defined(SCRIPACK_C_BOOL_SPELLED)
#undef _Bool
#undef SCRIPACK_C_BOOL_SPELLED
#endif
#endif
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
// The same scheme in vectors. The mask is XORed in before the prefix, not
// after: the same one XOR, and no table of prefixed masks. The chaining byte
// is carried broadcast into every byte of a vector; the next one depends on a
// vector only through one XOR with its last prefix byte, computed apart from
// the chain, so vectors overlap.
//
// SSE2 is part of every x86-64 processor: sixteen bytes at a time.
constexpr uint32_t kVectorSize = 16;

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

inline __m128i DescrambleVector(uint8_t* at, const uint8_t* mask, __m128i chain) {
  auto* vector = reinterpret_cast<__m128i*>(at);
  __m128i masked = _mm_xor_si128(_mm_loadu_si128(vector),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)));
  __m128i local = PrefixXor(masked);
  _mm_storeu_si128(vector, _mm_xor_si128(local, chain));
  return _mm_xor_si128(chain, BroadcastLastByte(local));
}

// Descrambles the whole vectors from the start of the chunk; returns how
// many bytes it did. `*chain` is the byte before them and becomes their last.
uint32_t DescrambleVectors(const uint8_t (&mask)[kMaskPeriod], uint8_t* chain, uint8_t* buffer,
                           uint32_t length) {
  __m128i chain_vector = _mm_set1_epi8(static_cast<char>(*chain));
  uint32_t i = 0;
  for (; length - i >= kVectorSize; i += kVectorSize) {
    if (i % kPrefetchStep == 0) PrefetchStepAhead(buffer, i, length);
    chain_vector = DescrambleVector(buffer + i, mask + i % kMaskPeriod, chain_vector);
  }
  *chain = static_cast<uint8_t>(_mm_cvtsi128_si32(chain_vector));
  return i;
}

// AVX2, where the processor has it: thirty-two bytes at a time, about a tenth
// off the whole decoding. Its two 16-byte halves are prefixed apart and then
// joined by carrying the low half's last byte into the high half. Only these
// functions are compiled for AVX2, and they run only after a run-time check,
// so the program still runs on any x86-64.
#define SCRIPACK_AVX2 __attribute__((target("avx2")))
constexpr uint32_t kWideVectorSize = 32;

// Every byte of each 16-byte half is the last byte of that half.
SCRIPACK_AVX2 inline __m256i BroadcastHalvesLastByte(__m256i v) {
  return _mm256_shuffle_epi8(v, _mm256_set1_epi8(15));
}

SCRIPACK_AVX2 inline __m256i PrefixXor(__m256i v) {
  v = _mm256_xor_si256(v, _mm256_slli_si256(v, 1));  // each half shifted apart
  v = _mm256_xor_si256(v, _mm256_slli_si256(v, 2));
  v = _mm256_xor_si256(v, _mm256_slli_si256(v, 4));
  v = _mm256_xor_si256(v, _mm256_slli_si256(v, 8));
  // 0x08: zeros to the low half, the low half's last byte to the high half.
  return _mm256_xor_si256(v, _mm256_permute2x128_si256(BroadcastHalvesLastByte(v), v, 0x08));
}

SCRIPACK_AVX2 inline __m256i DescrambleWideVector(uint8_t* at, const uint8_t* mask,
                                                  __m256i chain) {
  auto* vector = reinterpret_cast<__m256i*>(at);
  __m256i masked = _mm256_xor_si256(_mm256_loadu_si256(vector),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask)));
  __m256i local = PrefixXor(masked);
  _mm256_storeu_si256(vector, _mm256_xor_si256(local, chain));
  __m256i last = _mm256_permute4x64_epi64(BroadcastHalvesLastByte(local), 0xFF);
  return _mm256_xor_si256(chain, last);
}

// As DescrambleVectors.
SCRIPACK_AVX2 uint32_t DescrambleWideVectors(const uint8_t (&mask)[kMaskPeriod], uint8_t* chain,
                                             uint8_t* buffer, uint32_t length) {
  __m256i chain_vector = _mm256_set1_epi8(static_cast<char>(*chain));
  uint32_t i = 0;
  for (; length - i >= kWideVectorSize; i += kWideVectorSize) {
    if (i % kPrefetchStep == 0) PrefetchStepAhead(buffer, i, length);
    chain_vector = DescrambleWideVector(buffer + i, mask + i % kMaskPeriod, chain_vector);
  }
  *chain = static_cast<uint8_t>(_mm256_cvtsi256_si32(chain_vector));
  return i;
}
#endif

// The word-at-a-time form, which also finishes what the vector forms leave
// over, as a chunk of its own.
uint8_t DescrambleWords(uint32_t key, uint8_t chain, uint8_t* buffer, uint32_t length,
                        uint32_t bytes_to_end) {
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

}  // namespace

bool DescrambleFormAvailable(DescrambleForm form) {
  switch (form) {
    case DescrambleForm::kWords:
      return true;
#if defined(__x86_64__)
    case DescrambleForm::kSse2:
      return true;
    case DescrambleForm::kAvx2:
#if defined(CPU_FEATURE_ACTIVE)
      // The C library has asked the processor already, when it started.
      // __builtin_cpu_supports would link in a start-up routine that asks
      // again at every start, with a dozen CPUID instructions, each of them a
      // trip to the hypervisor on a virtual machine: more than the whole
      // decoding of a small program.
      return CPU_FEATURE_ACTIVE(AVX2);
#else
      return __builtin_cpu_supports("avx2");
#endif
#endif
    default:
      return false;
  }
}

uint8_t DescrambleRexxCodeChunkIn(DescrambleForm form, uint32_t key, uint8_t chain,
                                  uint8_t* buffer, uint32_t length, uint32_t bytes_to_end) {
  uint32_t done = 0;
#if defined(__x86_64__)
  if (form != DescrambleForm::kWords) {
    uint8_t mask[kMaskPeriod];
    FillMask(key, bytes_to_end, mask);
    done = form == DescrambleForm::kAvx2 ? DescrambleWideVectors(mask, &chain, buffer, length)
                                         : DescrambleVectors(mask, &chain, buffer, length);
  }
#endif
  return DescrambleWords(key, chain, buffer + done, length - done, bytes_to_end - done);
}

uint8_t DescrambleRexxCodeChunk(uint32_t key, uint8_t chain, uint8_t* buffer, uint32_t length,
                                uint32_t bytes_to_end) {
  DescrambleForm form = DescrambleForm::kWords;
  if (DescrambleFormAvailable(DescrambleForm::kSse2)) form = DescrambleForm::kSse2;
  if (DescrambleFormAvailable(DescrambleForm::kAvx2)) form = DescrambleForm::kAvx2;
  return DescrambleRexxCodeChunkIn(form, key, chain, buffer, length, bytes_to_end);
}

void DescrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length) {
  DescrambleRexxCodeChunk(key, kInitialChainByte, buffer, length, length);
}
