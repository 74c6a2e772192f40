// Opening a packed program: every step from the file to what the interpreter
// is handed, in the run sequence's order, into one value that owns its bytes.
// `scripack inspect` calls the single steps instead, since it reports each.
#pragma once

#include <cstdint>
#include <vector>

#include "common/verdict.h"
#include "container/load_rexx_code.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "platform/body_buffer.h"

struct PackedProgram {
  RexxCodeHeader header{};
  ContainerPlace place;
  BodyBuffer body;                      // decoded and verified
  std::vector<RexxSection> sections;    // decoded and verified
  uint32_t scramble_key = 0;            // 0 for a plain body
  const RexxSection* image = nullptr;   // the image run beside a source body, if any
};

// Reads the container of the file `full_path` names with its sections,
// decodes and verifies the body and then each section, and picks the image
// that runs beside a source body (FindImageBesideSource). The first refusal is
// returned, the runtime's error row for the step that failed; `program` then
// holds nothing that runs.
Verdict OpenPackedProgram(const char* full_path, PackedProgram* program);
