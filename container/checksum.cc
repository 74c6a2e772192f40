#include "container/byte_order.h"
#include "container/prefetch.h"
#include "container/rexx_code.h"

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

}  // namespace

// The bytes of each word are added pairwise into 16-bit lanes, which are
// added up before they can overflow.
uint64_t RexxCodeByteSum(const uint8_t* buffer, uint32_t length) {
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
