#include <cstring>

#include "container/verdict.h"
#include "execution/packed_program.h"
#include "execution/run_rexx_code.h"
#include "extraction/extract_request.h"
#include "launcher/fatal_error.h"
#include "launcher/launcher.h"

int32_t RunRexxExe(int32_t exe_version) {
  const char* full_path = nullptr;
  const char* argument_string = nullptr;
  QueryProgramInfo(&full_path, &argument_string);

  // No code of the table fits a failed copy; the allocation message does.
  char* argument_copy = strdup(argument_string);
  EndOnRefusal(CheckAllocation(argument_copy, std::strlen(argument_string) + 1, full_path));

  if (exe_version != kDllVersion) {
    FatalError(kErrVersionMismatch, "Rexx EXE (%s) needs recompile (EXEver=%d, DLLver=%d)",
               full_path, exe_version, kDllVersion);
  }

  // Sections are verified before anything runs, though only later steps use
  // them.
  // Kept to the end of the process on purpose, never released: the
  // interpreter may refer to it until then, and releasing a large body would
  // only cost time. Reachable from here, so no leak checker counts it as lost.
  static PackedProgram& program = *new PackedProgram;
  EndOnRefusal(OpenPackedProgram(full_path, &program));
  std::vector<BundledRoutine> routines = BundledRoutines(program.sections);
  HandleExtractRequest(full_path, program.body.data(), program.body.length, program.scramble_key,
                       routines);
  const RexxSection* image = program.image;
  return RunRexxCode(program.header, program.body.data(), program.body.length, full_path,
                     argument_copy, routines, image != nullptr ? image->bytes.get() : nullptr,
                     image != nullptr ? image->length : 0);
}
