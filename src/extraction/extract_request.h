// The key holder's request to have the decoded program written out instead of
// run: an environment variable named after the packed file's upper-cased full
// path, whose value is the scramble key in hexadecimal.
#pragma once

#include <cstdint>
#include <string>

constexpr char kExtractFileName[] = "BOOTSTRP.OUT";
constexpr uint32_t kExtractPauseMs = 30000;
// Keys at or above this value are never accepted.
constexpr uint32_t kExtractKeyCeiling = 0xF0000000u;

// The request variable's name: the whole full path with a-z upper-cased.
std::string ExtractRequestName(const char* full_path);

// Reads a request value by the standard string-to-unsigned-long rules in base
// 16, as a 32-bit number: a value that does not fit gives 0xFFFFFFFF, and a
// minus sign negates modulo 2^32.
uint32_t ConvertExtractKey(const char* text);
