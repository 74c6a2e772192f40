// Reading the files the producer packs or inspects.
#pragma once

#include <cstdint>
#include <string>

#include "container/rexx_code.h"

// Longest program a container can carry: the runtime sizes its expansion
// buffer at ExpandedLength + kExpansionSlack in 32 bits, and a packed body
// expands to its own length.
constexpr uint32_t kMaxCodeLength = UINT32_MAX - kExpansionSlack;

// Reads a whole regular file (never waiting to open a FIFO), refusing one of
// more than `max_size` bytes as too large `purpose` ("to pack").
bool ReadRegularFile(const std::string& path, uint64_t max_size, const char* purpose,
                     std::string* bytes, std::string* error);

// Reads a whole program file, refusing one that is empty, not a regular file
// (never waiting to open a FIFO), too large for a container or holding a zero
// byte.
bool ReadProgram(const std::string& path, std::string* text, std::string* error);
