// Writes the fuzzer's seed corpus: make_seed_corpus DIRECTORY. The committed
// corpus is its output with the default scramble settings.
#include <cstdio>

#include "tests/fuzz/seed_files.h"
#include "tests/support/child_process.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus DIRECTORY\n");
    return 2;
  }
  for (const SeedFile& seed : MakeSeedFiles()) {
    WriteFile(std::string(argv[1]) + "/" + seed.name, seed.bytes);
  }
  return 0;
}
