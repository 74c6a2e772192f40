// Tokenised images made by the interpreter's own tokeniser, for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

// Tokenises `source` with `rexx -c` in `dir` and returns the image's bytes.
inline std::string TokeniseProgram(const TempDir& dir, const std::string& source) {
  WriteFile(dir.File("program.rexx"), source);
  // The tokeniser only takes an input name that contains a '/'.
  Command command{{REGINA_REXX_PATH, "-c", "./program.rexx", "./program.image"}};
  command.working_directory = dir.path();
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return ReadFile(dir.File("program.image"));
}
