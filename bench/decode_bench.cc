// Decoding a 64 MiB scrambled body, step by step and whole, next to a plain
// copy of the same bytes as the baseline. The body is in a marked container,
// as the producer writes it, so decoding also hashes it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "container/checksum.h"
#include "container/code_hash.h"
#include "container/decode_rexx_code.h"
#include "container/descramble.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "container/scramble.h"
#include "container/store_code.h"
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
    RexxCodeExtension extension;
    extension.marked = true;
    extension.version = kExtensionVersion;
    extension.hash = HashRexxCode(c.stored.data(), kBodySize);
    EncodeRexxCodeExtension(extension, &c.header);
    ScrambleRexxCode(kScrambleKey, c.stored.data(), kBodySize);
    return c;
  }();
  return container;
}

// The same body in an unmarked container: no hash to compute.
const Container& UnmarkedContainer() {
  static const Container container = [] {
    Container c = ScrambledContainer();
    EncodeRexxCodeExtension(RexxCodeExtension{}, &c.header);
    return c;
  }();
  return container;
}

// A program-like body of the same size, compressed and scrambled as the
// producer stores it.
const Container& CompressedContainer() {
  static const Container container = [] {
    std::string program;
    std::mt19937_64 random(42);
    while (program.size() < kBodySize) {
      program += "  call step " + std::to_string(random() % 5000) + ", 'value " +
                 std::to_string(random() % 100) + "'\n";
    }
    program.resize(kBodySize);
    Container c;
    MarkedContainer marked = MakeMarkedContainer(program, kScrambleKey, kCodeFormSource, 0, true, {});
    c.header = marked.header;
    c.stored.assign(marked.stored_body.begin(), marked.stored_body.end());
    return c;
  }();
  return container;
}

// A heap buffer holding the stored body, allocated and filled as ReadRexxCode
// leaves it.
BodyBuffer LoadedBody(const Container& c) {
  BodyBuffer body;
  body.bytes.reset(static_cast<uint8_t*>(AllocateBodyBuffer(c.stored.size())));
  std::memcpy(body.data(), c.stored.data(), c.stored.size());
  body.length = static_cast<uint32_t>(c.stored.size());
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

void BM_Hash(benchmark::State& state) {
  const Container& c = ScrambledContainer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(HashRexxCode(c.stored.data(), kBodySize));
  }
  SetBytes(state);
}

// The whole of VerifyRexxCode: descrambling in place, the expansion step into
// a buffer it allocates (releasing the loaded one), the checksum and the hash.
// Loading the body and releasing the result happen outside the timing.
void Decode(benchmark::State& state, const Container& c) {
  for (auto _ : state) {
    state.PauseTiming();
    BodyBuffer body = LoadedBody(c);
    uint32_t scramble_key = 0;
    state.ResumeTiming();
    benchmark::DoNotOptimize(VerifyRexxCode(c.header, &body, "bench", &scramble_key));
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (body.length != kBodySize) state.SkipWithError("decoded length differs");
    body = BodyBuffer{};
    state.ResumeTiming();
  }
  SetBytes(state);
}

// The expansion step is a copy.
void BM_Decode(benchmark::State& state) { Decode(state, ScrambledContainer()); }

// As before the container extension: the checksum alone.
void BM_DecodeUnmarked(benchmark::State& state) { Decode(state, UnmarkedContainer()); }

// The expansion step is zstd; the body expands to the same 64 MiB.
void BM_DecodeCompressed(benchmark::State& state) { Decode(state, CompressedContainer()); }

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFreshBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Descramble)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Checksum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hash)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeUnmarked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
