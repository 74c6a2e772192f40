// How a packed file is laid out: the MZ header at the start of the file (its
// first bytes may be a whole shell stub line), the LX header it points to, and
// the container behind them. Both the producer and the test fixture builder
// lay files out with these pieces.
#pragma once

#include <cstdint>
#include <string>

#include "container/exe_headers.h"
#include "container/rexx_code.h"

// Where the producer puts the LX header (e_lfanew) and the container.
constexpr uint32_t kPackedLxHeaderOffset = kMzHeaderSize;
constexpr uint32_t kPackedCodeOffset = kPackedLxHeaderOffset + kLxHeaderSize;

// The MZ header: `lead` from byte 0 (the signature, or a stub line that begins
// with it; cut at e_lfanew's field), zeros after it, e_lfanew at 0x3C.
void EncodeMzHeader(const std::string& lead, uint32_t new_header_offset,
                    uint8_t (&mz)[kMzHeaderSize]);

// The LX header: `signature` (its first two bytes), little-endian byte and word
// order, format level 0, a 386 CPU, OS/2, and the container's file position and
// length in the debug-information fields; every other byte zero.
void EncodeLxHeader(const std::string& signature, uint32_t code_offset, uint32_t code_length,
                    uint8_t (&lx)[kLxHeaderSize]);

// The container header for `program` as the runtime expects it: scrambled with
// `scramble_key`, or plain when it is 0.
RexxCodeHeader MakeRexxCodeHeader(const uint8_t* program, uint32_t length,
                                  uint32_t scramble_key, uint32_t code_form, uint32_t stamp);
