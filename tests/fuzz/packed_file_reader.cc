#include "tests/fuzz/packed_file_reader.h"

#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "execution/run_rexx_code.h"
#include "tests/fuzz/fatal_exit.h"
#include "tests/fuzz/kept_resources.h"

ReadOutcome ReadPackedFile(const char* path) {
  ReadOutcome outcome;
  KeptResources kept;
  try {
    RexxCodeHeader header{};
    uint8_t* body = nullptr;
    uint32_t body_length = 0;
    std::vector<RexxSection> sections;
    LoadRexxCodeAndSections(&header, &body, &body_length, &sections, path);
    uint32_t scramble_key = DecodeRexxCode(header, &body, &body_length, path);
    DecodeRexxSections(scramble_key, &sections, path);
    char argument_copy[] = "";
    outcome.code = RunRexxCode(header, body, body_length, path, argument_copy);
  } catch (const FatalExit& exit) {
    outcome.fatal = true;
    outcome.code = exit.code;
    outcome.message = exit.message;
  }
  return outcome;
}
