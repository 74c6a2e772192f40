// The key holder's request to have the decoded program written out instead of
// run: an environment variable named after the packed file's upper-cased full
// path, whose value is the scramble key in hexadecimal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/verdict.h"
#include "common/version.h"
#include "execution/bundled_routine.h"

constexpr char kExtractFileName[] = "BOOTSTRP.OUT";
constexpr uint32_t kExtractPauseMs = 30000;
// Keys at or above this value are never accepted.
constexpr uint32_t kExtractKeyCeiling = 0xF0000000u;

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

// The request variable's name: the whole full path with a-z upper-cased.
std::string ExtractRequestName(const char* full_path);

// Reads a request value by the standard string-to-unsigned-long rules in base
// 16, as a 32-bit number: a value that does not fit gives 0xFFFFFFFF, and a
// minus sign negates modulo 2^32.
uint32_t ConvertExtractKey(const char* text);
