// A call to a bundled routine against the same call to a routine the
// interpreter reads from disk (found through REGINA_MACROS): one program
// making kCalls calls, run whole each iteration.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "execution/run_rexx_code.h"

namespace {

constexpr int kCalls = 1000;
const std::string kMain = "do i = 1 to " + std::to_string(kCalls) +
                          "\n  x = twice(i)\nend\nreturn 0\n";
const std::string kRoutine = "return arg(1) * 2\n";

void RunMain(const std::vector<BundledRoutine>& routines) {
  RexxCodeHeader header{};
  header.CodeForm = kCodeFormSource;
  char argument[] = "";
  int32_t status = 0;
  Verdict verdict = RunRexxCode(header, reinterpret_cast<const uint8_t*>(kMain.data()),
                                static_cast<uint32_t>(kMain.size()), "/bench/main", argument,
                                &status, routines);
  if (!Passed(verdict) || status != 0) std::abort();
}

void BM_CallOnDisk(benchmark::State& state) {
  char directory[] = "/tmp/scripack-bench.XXXXXX";
  if (mkdtemp(directory) == nullptr) std::abort();
  std::string file = std::string(directory) + "/TWICE.rexx";
  std::FILE* out = std::fopen(file.c_str(), "w");
  std::fputs(kRoutine.c_str(), out);
  std::fclose(out);
  setenv("REGINA_MACROS", directory, 1);
  for (auto _ : state) RunMain({});
  unsetenv("REGINA_MACROS");
  std::remove(file.c_str());
  rmdir(directory);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_CallBundled(benchmark::State& state) {
  std::vector<BundledRoutine> routines = {
      {"twice", kCodeFormSource, reinterpret_cast<const uint8_t*>(kRoutine.data()),
       static_cast<uint32_t>(kRoutine.size())}};
  for (auto _ : state) RunMain(routines);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

}  // namespace

// On disk first: once routines are served they stay for the process, and
// every call searches past them.
BENCHMARK(BM_CallOnDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallBundled)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
