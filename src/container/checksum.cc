#include "container/byte_order.h"
#include "container/checksum.h"
#include "container/decode_forms.h"
#include "container/prefetch.h"
#include "container/rexx_code.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Each byte is added together with the number of bytes after it. Those counts
// add up to n(n-1)/2, so the checksum is 0x912 + (sum of the bytes) +
// n(n-1)/2, modulo 2^16: a plain byte sum, which runs at memory speed.
namespace {

constexpr uint32_t kWordSize = 8;
constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFu;
constexpr uint32_t kWordsPerStep = kPrefetchStep / kWordSize;
// Each word adds at most 2 * 255 to a 16-bit lane, so a lane holds the sums of
// 128 words; two lane sets take alternate words and four steps fill them.
constexpr uint32_t kStepsPerBlock = 4;
static_assert(kStepsPerBlock * kWordsPerStep / 2 <= 128);

// The sum of the four 16-bit lanes of `lanes`.
inline uint64_t SumLanes(uint64_t lanes) {
  return (lanes & 0xFFFF) + (lanes >> 16 & 0xFFFF) + (lanes >> 32 & 0xFFFF) + (lanes >> 48);
}

inline uint64_t WordLanes(const uint8_t* at) {
  uint64_t word = LoadLe64(at);
  return (word & kLowBytes) + (word >> 8 & kLowBytes);
}

#if defined(__x86_64__)
constexpr uint32_t kVectorSize = 16;
constexpr uint32_t kVectorsPerStep = kPrefetchStep / kVectorSize;

inline __m128i VectorSum(const uint8_t* at) {
  return _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
}

// Adds the whole vectors from the start of `buffer` to `*sum`; returns how
// many bytes it added. PSADBW (SSE2, so on every x86-64) adds eight bytes
// at a time into a 64-bit lane, which no 32-bit length can overflow. Two
// sums take alternate vectors so that the additions overlap.
uint32_t SumVectors(const uint8_t* buffer, uint32_t length, uint64_t* sum) {
  __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
  uint32_t i = 0;
  for (; length - i >= kPrefetchStep; i += kPrefetchStep) {
    PrefetchStepAhead(buffer, i, length);
    for (uint32_t v = 0; v < kVectorsPerStep; v += 2) {
      even = _mm_add_epi64(even, VectorSum(buffer + i + v * kVectorSize));
      odd = _mm_add_epi64(odd, VectorSum(buffer + i + (v + 1) * kVectorSize));
    }
  }
  for (; length - i >= kVectorSize; i += kVectorSize) {
    even = _mm_add_epi64(even, VectorSum(buffer + i));
  }
  __m128i total = _mm_add_epi64(even, odd);
  *sum += static_cast<uint64_t>(_mm_cvtsi128_si64(total)) +
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  return i;
}
#endif

}  // namespace

uint64_t RexxCodeByteSum(const uint8_t* buffer, uint32_t length) {
  uint64_t sum = 0;
  uint32_t done = 0;
#if defined(__x86_64__)
  done = SumVectors(buffer, length, &sum);
#endif
  return sum + RexxCodeByteSumPortable(buffer + done, length - done);
}

// The bytes of each word are added pairwise into 16-bit lanes, which are
// added up before they can overflow.
uint64_t RexxCodeByteSumPortable(const uint8_t* buffer, uint32_t length) {
  uint64_t sum = 0;
  uint32_t i = 0;
  while (length - i >= kPrefetchStep) {
    uint64_t even = 0, odd = 0;
    for (uint32_t step = 0; step < kStepsPerBlock && length - i >= kPrefetchStep;
         ++step, i += kPrefetchStep) {
      PrefetchStepAhead(buffer, i, length);
      for (uint32_t w = 0; w < kWordsPerStep; w += 2) {
        even += WordLanes(buffer + i + w * kWordSize);
        odd += WordLanes(buffer + i + (w + 1) * kWordSize);
      }
    }
    sum += SumLanes(even) + SumLanes(odd);
  }
  for (; i < length; ++i) sum += buffer[i];
  return sum;
}

uint16_t RexxCodeChecksumOfSum(uint64_t byte_sum, uint32_t length) {
  uint64_t n = length;
  uint64_t counts = n == 0 ? 0 : n * (n - 1) / 2;  // 64-bit: n(n-1) overflows 32
  return static_cast<uint16_t>(0x912 + byte_sum + counts);
}

uint16_t RexxCodeChecksum(const uint8_t* buffer, uint32_t length) {
  return RexxCodeChecksumOfSum(RexxCodeByteSum(buffer, length), length);
}
