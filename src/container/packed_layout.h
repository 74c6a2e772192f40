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

// The shell stub, one contract between the producer, which writes it, and the
// runtime, which reads what it hands over. A packed file's first line is
// kStubLead, the runtime's name or absolute path, then kStubTail; its newline
// must come before e_lfanew. `_0=$_` hands the runtime the shell's `$_` in
// kStubPathVariable: ksh93 passes a script found on PATH by its bare name as $0
// and only `$_` says where it was found. A failed exec leaves its own status
// (127: not found) to `exit`.
constexpr char kStubLead[] = "MZ=${MZ-};_0=$_ exec ";
constexpr char kStubTail[] = " \"$0\" \"$@\";exit\n";
constexpr char kStubPathVariable[] = "_0";

// The binfmt_misc magic: the lead that every stub scripack has written begins
// with, the first (`MZ=${MZ-};exec `) and the present one alike, so that one
// registration starts files of both. `MZ` alone would capture other systems'
// executables.
constexpr char kBinfmtMagic[] = "MZ=${MZ-};";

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
