#include "tests/fuzz/packed_file_reader.h"

#include "container/verdict.h"
#include "execution/packed_program.h"
#include "execution/run_rexx_code.h"
#include "tests/fuzz/fatal_exit.h"
#include "tests/fuzz/kept_resources.h"

ReadOutcome ReadPackedFile(const char* path) {
  ReadOutcome outcome;
  KeptResources kept;
  try {
    PackedProgram program;
    EndOnRefusal(OpenPackedProgram(path, &program));
    char argument_copy[] = "";
    const RexxSection* image = program.image;
    outcome.code = RunRexxCode(program.header, program.body.data(), program.body.length, path,
                               argument_copy, {}, image != nullptr ? image->bytes.get() : nullptr,
                               image != nullptr ? image->length : 0);
  } catch (const FatalExit& exit) {
    outcome.fatal = true;
    outcome.code = exit.code;
    outcome.message = exit.message;
  }
  return outcome;
}
