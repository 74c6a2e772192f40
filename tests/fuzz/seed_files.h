// The fuzzer's seed corpus: well-formed packed files of each kind and a few
// damaged ones, each with the outcome the reader gives it.
#pragma once

#include <string>
#include <vector>

struct SeedFile {
  std::string name;   // ends in "-" and the expected code (see packed_file_reader.h)
  std::string bytes;
};

// Made with the build's scramble settings.
std::vector<SeedFile> MakeSeedFiles();
