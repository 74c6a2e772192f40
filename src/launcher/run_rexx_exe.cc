#include <cstring>

#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "container/verdict.h"
#include "execution/image_beside_source.h"
#include "execution/run_rexx_code.h"
#include "extraction/handle_extract_request.h"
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

  RexxCodeHeader header{};
  uint8_t* body = nullptr;
  uint32_t body_length = 0;
  // Sections are verified before anything runs, though only later steps use
  // them.
  std::vector<RexxSection> sections;
  LoadRexxCodeAndSections(&header, &body, &body_length, &sections, full_path);
  uint32_t scramble_key = DecodeRexxCode(header, &body, &body_length, full_path);
  DecodeRexxSections(scramble_key, &sections, full_path);
  std::vector<BundledRoutine> routines = BundledRoutines(sections);
  HandleExtractRequest(full_path, body, body_length, scramble_key, routines);
  const RexxSection* image = nullptr;
  FindImageBesideSource(header, sections, &image);
  return RunRexxCode(header, body, body_length, full_path, argument_copy, routines,
                     image != nullptr ? image->bytes.get() : nullptr,
                     image != nullptr ? image->length : 0);
}
