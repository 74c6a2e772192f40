/*
 * Opens the packed program at the path and stops with that verdict if it fails. Otherwise it runs
 * the header and body through RunRexxCode with an empty argument and the image's bytes, if there
 * is an image. ReadPackedFile turns the verdict and exit status into an outcome.
 */
#include "tests/fuzz/packed_file_reader.h"

#include "common/verdict.h"
#include "execution/packed_program.h"
#include "execution/run_rexx_code.h"

namespace {

// The run sequence's steps up to the result's conversion, the extraction
// request left out.
Verdict Read(const char* path, int32_t* exit_code) {
  PackedProgram program;
  Verdict verdict = OpenPackedProgram(path, &program);
  if (!Passed(verdict)) return verdict;
  char argument_copy[] = "";
  const RexxSection* image = program.image;
  return RunRexxCode(program.header, program.body.data(), program.body.length, path,
                     argument_copy, exit_code, {},
                     image != nullptr ? image->bytes.get() : nullptr,
                     image != nullptr ? image->length : 0);
}

}  // namespace

ReadOutcome ReadPackedFile(const char* path) {
  ReadOutcome outcome;
  int32_t exit_code = 0;
  Verdict verdict = Read(path, &exit_code);
  outcome.fatal = !Passed(verdict);
  outcome.code = outcome.fatal ? verdict.code : exit_code;
  outcome.message = verdict.message;
  return outcome;
}
