/*
 * Opens a packed program in the runtime's order: read the container and its sections, verify the
 * body, verify the sections, then pick the image beside a source.
 */
#include "execution/packed_program.h"

#include "container/decode_rexx_code.h"
#include "container/load_rexx_code.h"
#include "execution/image_beside_source.h"

Verdict OpenPackedProgram(const char* full_path, PackedProgram* program) {
  *program = PackedProgram{};
  Verdict verdict = ReadRexxCodeAndSections(&program->header, &program->body, &program->sections,
                                            full_path, &program->place);
  if (Passed(verdict)) {
    verdict = VerifyRexxCode(program->header, &program->body, full_path, &program->scramble_key);
  }
  if (Passed(verdict)) {
    // Sections are checked with the key that body verification produced, so this step must follow
    // it.
    verdict = VerifyRexxSections(program->scramble_key, &program->sections, full_path);
  }
  if (!Passed(verdict)) {
    *program = PackedProgram{};
    return verdict;
  }
  // A refused or foreign image leaves `image` null, and the source then runs alone.
  FindImageBesideSource(program->header, program->sections, &program->image);
  return verdict;
}
