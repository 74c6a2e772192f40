// The scramble key: given on the command line, or drawn at random.
#pragma once

#include <cstdint>
#include <string>

// A scramble key given in hexadecimal (an optional 0x, 1 to 8 digits); it must
// be non-zero and below the extraction ceiling, or it could never extract.
bool ParseScrambleKey(const std::string& text, uint32_t* key, std::string* error);

// A key from the system's random source, non-zero and below the ceiling.
bool RandomScrambleKey(uint32_t* key, std::string* error);
