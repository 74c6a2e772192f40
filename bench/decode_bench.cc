// Decoding a 64 MiB scrambled body, step by step and whole, next to a plain
// copy of the same bytes as the baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "container/rexx_code.h"
#include "platform/body_buffer.h"

namespace {

constexpr uint32_t kBodySize = 64u << 20;
constexpr uint32_t kScrambleKey = 0x6B2F00D1;

// One program, scrambled once, shared by every benchmark.
struct Container {
  RexxCodeHeader header{};
  std::vector<uint8_t> stored;
};

const Container& ScrambledContainer() {
  static const Container container = [] {
    Container c;
    c.stored.resize(kBodySize);
    std::mt19937_64 random(42);
    // Printable text, as a program body would be.
    for (auto& byte : c.stored) byte = static_cast<uint8_t>(' ' + random() % 95);
    c.header.Magic = kRexxCodeMagic;
    c.header.HeaderLength = kRexxCodeHeaderSize;
    c.header.StoredLength = kBodySize;
    c.header.ExpandedLength = kBodySize;
    c.header.CodeForm = kCodeFormSource;
    c.header.Checksum = RexxCodeChecksum(c.stored.data(), kBodySize);
    c.header.KeyField = KeyFieldFor(kScrambleKey);
    ScrambleRexxCode(kScrambleKey, c.stored.data(), kBodySize);
    return c;
  }();
  return container;
}

// A heap buffer holding the stored body, allocated and filled as LoadRexxCode
// leaves it.
uint8_t* LoadedBody() {
  const Container& c = ScrambledContainer();
  auto* body = static_cast<uint8_t*>(AllocateBodyBuffer(kBodySize));
  std::memcpy(body, c.stored.data(), kBodySize);
  return body;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}

void BM_Memcpy(benchmark::State& state) {
  const Container& c = ScrambledContainer();
  std::vector<uint8_t> destination(kBodySize);
  for (auto _ : state) {
    std::memcpy(destination.data(), c.stored.data(), kBodySize);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// The copy the expansion step makes, into a buffer allocated as decoding
// allocates it: the kernel's page faults on first touch are part of it.
void BM_MemcpyFreshBuffer(benchmark::State& state) {
  const Container& c = ScrambledContainer();
  for (auto _ : state) {
    auto* destination =
        static_cast<uint8_t*>(AllocateBodyBuffer(kBodySize + kExpansionSlack));
    std::memcpy(destination, c.stored.data(), kBodySize);
    benchmark::DoNotOptimize(destination);
    benchmark::ClobberMemory();
    std::free(destination);
  }
  SetBytes(state);
}

// In place, as decoding does it: every pass starts from the stored bytes
// again (copied back outside the timing).
void BM_Descramble(benchmark::State& state) {
  const Container& c = ScrambledContainer();
  std::vector<uint8_t> body(c.stored);
  for (auto _ : state) {
    DescrambleRexxCode(kScrambleKey, body.data(), kBodySize);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::memcpy(body.data(), c.stored.data(), kBodySize);
    state.ResumeTiming();
  }
  SetBytes(state);
}

void BM_Checksum(benchmark::State& state) {
  const Container& c = ScrambledContainer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RexxCodeChecksum(c.stored.data(), kBodySize));
  }
  SetBytes(state);
}

// The whole of DecodeRexxCode: descrambling in place, the expansion copy into
// a buffer it allocates (releasing the loaded one) and the checksum. Loading
// the body and releasing the result happen outside the timing.
void BM_Decode(benchmark::State& state) {
  const Container& c = ScrambledContainer();
  for (auto _ : state) {
    state.PauseTiming();
    uint8_t* body = LoadedBody();
    uint32_t length = kBodySize;
    state.ResumeTiming();
    benchmark::DoNotOptimize(DecodeRexxCode(c.header, &body, &length, "bench"));
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (length != kBodySize) state.SkipWithError("decoded length differs");
    std::free(body);
    state.ResumeTiming();
  }
  SetBytes(state);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFreshBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Descramble)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Checksum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
