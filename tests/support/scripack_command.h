// Runs the built producer, and reads what it wrote back through the runtime's
// own loader.
#pragma once

#include <string>
#include <vector>

#include "container/rexx_code.h"
#include "execution/packed_program.h"
#include "tests/support/child_process.h"

// PATH with the build directory first, so that packed files started by a
// shell find the built scripack-run, not an installed one.
std::string PathWithBuildFirst();

// `scripack ARGUMENTS...` in `working_directory`, PATH as above.
Command ScripackCommand(std::vector<std::string> arguments, const std::string& working_directory);
ProcessResult RunScripack(std::vector<std::string> arguments, const std::string& working_directory);

struct DecodedFile {
  RexxCodeHeader header;
  std::string body;
  uint32_t scramble_key;
};

// OpenPackedProgram on `path`, in this process; a file it refuses ends the
// test binary with the runtime's line and code.
DecodedFile DecodePackedFile(const std::string& path);

// `text` single-quoted for a POSIX shell.
std::string ShellQuote(const std::string& text);

// The names in `directory`, sorted.
std::vector<std::string> ListDirectory(const std::string& directory);
