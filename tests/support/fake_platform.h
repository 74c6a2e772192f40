// Stand-ins for the process information and the pauses: tests say what the
// process was started with and read back the pauses it asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakePlatform {
  uint32_t info_rc = 0;          // what DosGetInfoBlocks returns
  std::string environment_area;  // what its environment pointer leads to
  std::vector<uint32_t> sleeps;  // every DosSleep request, in milliseconds
};

FakePlatform& Fake();

// Sets the environment area as the runtime would build it for `full_path`
// started with `argument_string`, after `environment`.
void SetFakeProgram(const std::string& full_path, const std::string& argument_string,
                    const std::vector<std::string>& environment = {"HOME=/root"});
