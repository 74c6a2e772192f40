// Builds packed files byte by byte, with any header values, for tests.
#pragma once

#include <cstdint>
#include <string>

#include "container/packed_layout.h"
#include "container/store_code.h"

struct PackedImage {
  std::string mz_signature = "MZ";
  uint32_t new_header_offset = kPackedLxHeaderOffset;  // e_lfanew
  std::string lx_signature = "LX";
  uint32_t code_offset = kPackedCodeOffset;  // the LX debug-information offset
  uint32_t code_length_field = 0;        // the LX debug-information length
  RexxCodeHeader header{};
  std::string stored_body;               // exactly what follows the container header
  std::string trailer;                   // bytes after the body
};

// A well-formed image carrying `program`: scrambled with `scramble_key`, or
// plain when it is 0, with every header field as a producer writes it.
PackedImage MakePackedImage(const std::string& program, uint32_t scramble_key,
                            uint32_t code_form = kCodeFormSource);

// The same program in a marked container, as the producer writes it:
// compressed when smaller (unless `compress` is false), with `sections`
// behind the body (in `trailer`) and the LX length covering them.
PackedImage MakeMarkedImage(const std::string& program, uint32_t scramble_key,
                            uint32_t code_form = kCodeFormSource, bool compress = true,
                            const std::vector<SectionCode>& sections = {});

// The file's bytes: the MZ header, the LX header at new_header_offset and the
// container at code_offset, gaps zero-filled; a later part overwrites an
// earlier one where offsets overlap.
std::string SerializePackedImage(const PackedImage& image);
