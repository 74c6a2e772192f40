#include <cstring>

#include "common/refusal_ending.h"
#include "common/verdict.h"
#include "execution/packed_program.h"
#include "execution/run_rexx_code.h"
#include "extraction/handle_extract_request.h"
#include "launcher/fatal_error.h"
#include "launcher/launcher.h"
#include "platform/stack_exhaustion.h"

int32_t RunRexxExe(int32_t exe_version) {
  // A refusal met inside the interpreter's own calls ends the process as any
  // other does.
  InstallRefusalEnding(FatalError);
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

  // Kept to the end of the process on purpose, never released: the
  // interpreter may refer to it until then, and releasing a large body would
  // only cost time. Reachable from here, so no leak checker counts it as lost.
  static PackedProgram& program = *new PackedProgram;
  // Sections are verified before anything runs, though only later steps use
  // them.
  EndOnRefusal(OpenPackedProgram(full_path, &program));
  std::vector<BundledRoutine> routines = BundledRoutines(program.sections);
  EndOnRefusal(HandleExtractRequest(full_path, program.body.data(), program.body.length,
                                    program.scramble_key, routines));
  // Calls nested deeper than the stack holds end the run with a line of their
  // own instead of a SIGSEGV.
  EndOnStackExhaustion(
      RefusalLine(Refusal(kErrRexxStart, "Calls nested too deeply: the stack is exhausted (%s)",
                          full_path)),
      kErrRexxStart);
  const RexxSection* image = program.image;
  int32_t exit_code = 0;
  EndOnRefusal(RunRexxCode(program.header, program.body.data(), program.body.length, full_path,
                           argument_copy, &exit_code, routines,
                           image != nullptr ? image->bytes.get() : nullptr,
                           image != nullptr ? image->length : 0));
  return exit_code;
}
