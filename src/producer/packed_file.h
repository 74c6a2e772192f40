// The packed file's bytes: what it carries, the stamp it is made with, and the
// whole file laid out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/rexx_code.h"
#include "container/store_code.h"

// What a packed file carries. A marked container (the default) holds the
// body's hash, is compressed when that is smaller (unless `compress` is
// false) and may carry sections; an unmarked one is the form every runtime
// reads, with nothing behind the body.
struct PackedContents {
  std::string code;
  uint32_t code_form = kCodeFormSource;
  bool marked = true;
  bool compress = true;
  std::vector<SectionCode> sections;  // marked only
};

// The whole packed file: stub and MZ header, LX header, container header, the
// body, scrambled with `scramble_key` unless it is 0, and any sections.
std::string BuildPackedFile(const std::string& stub, const PackedContents& contents,
                            uint32_t scramble_key, uint32_t stamp);

// The container's Stamp: SOURCE_DATE_EPOCH when `source_date_epoch` is set,
// else the current time.
bool PackStamp(const char* source_date_epoch, uint32_t* stamp, std::string* error);
