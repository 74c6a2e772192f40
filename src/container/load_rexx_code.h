// Finding and reading the container in a packed file: through the MZ and LX
// headers (behind a standalone file's runtime, where its trailer says) to the
// container header, the stored body and the section table behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/verdict.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "platform/body_buffer.h"

// Where the executable headers put the container: e_lfanew and the LX
// header's debug-information offset and length, counted from the image's
// start; and where the image lies in its file (a standalone file's image
// starts behind the runtime and ends before the trailer).
struct ContainerPlace {
  uint32_t new_header_offset = 0;
  uint32_t code_offset = 0;
  uint32_t code_length = 0;
  uint64_t image_offset = 0;
  uint64_t image_end = 0;
};

// Reads the container of the file `full_path` names: fills `header` and
// `body`, a buffer of exactly StoredLength bytes holding the stored body.
// A refusal is the runtime's error row for the step that failed; then `body`
// is empty (`header` and `place` may hold what was read) and nothing stays
// open.
Verdict ReadRexxCode(RexxCodeHeader* header, BodyBuffer* body, const char* full_path,
                     ContainerPlace* place);

// As ReadRexxCode; for a marked container with a section table it also reads
// the table and the sections' stored bytes from the same open file, every
// offset and length checked against the file's size first. A marker of
// another version is refused with 1020, a damaged table with 1021, and a
// container that does not declare the intact table behind its body with 1015.
// (ReadRexxCode reads and checks them too, and lets them go.)
Verdict ReadRexxCodeAndSections(RexxCodeHeader* header, BodyBuffer* body,
                                std::vector<RexxSection>* sections, const char* full_path,
                                ContainerPlace* place);
