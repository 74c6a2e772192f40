// Reading a marked container's section table and sections from the file the
// body was read from.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/verdict.h"
#include "container/rexx_extension.h"

// Reads, from the position `file` stands at (`body_end`, just behind the
// body), the table and each section's stored bytes into `sections`. Nothing
// is sized by the table before it is checked against the bytes left before
// `image_end` (the file's end, or a standalone file's trailer). A damaged
// table is refused with 1021.
Verdict ReadSections(std::FILE* file, uint64_t body_end, uint64_t image_end,
                     std::vector<RexxSection>* sections, const char* full_path);

// Whether an intact section table stands at `body_end`, where `file` stands:
// one that the container's header does not declare means that the header's
// marker or flags were damaged. Beyond the table's header nothing is read
// unless that header is a table's, and never more than the table.
bool SectionTableFollows(std::FILE* file, uint64_t body_end, uint64_t image_end);
