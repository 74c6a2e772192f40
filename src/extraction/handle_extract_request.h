// Answering the key holder's request: the program and its routines written
// out instead of run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/verdict.h"
#include "container/bundled_routine.h"

// Without a request, passes at once. With one, answers it on standard output
// and refuses with 1018: the program never runs. An accepted request
// writes the program to BOOTSTRP.OUT and each bundled routine to its own file
// (RoutineExtractFileName).
Verdict HandleExtractRequest(const char* full_path, const uint8_t* body, uint32_t body_length,
                             uint32_t scramble_key,
                             const std::vector<BundledRoutine>& routines = {});

// The file a routine is extracted to: "BOOTSTRP.OUT." and its name, or empty
// when the name holds a '/' or a zero byte, or is empty.
std::string RoutineExtractFileName(const std::string& name);
