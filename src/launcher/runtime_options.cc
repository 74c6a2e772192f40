/*
 * Answers the two runtime options by itself, before any packed file is opened.
 */
#include "launcher/runtime_options.h"

#include <cstdio>
#include <cstring>

#include "build_config.h"
#include "common/version.h"

const char kRuntimeUsage[] =
    "Usage: scripack-run FILE [ARGUMENT...]\n"
    "       scripack-run --help | --version\n"
    "\n"
    "Runs FILE, a REXX program packed by scripack, with the ARGUMENTs joined by\n"
    "single blanks as the program's one argument string; the program's result is\n"
    "the exit status. Packed files call scripack-run themselves when started\n"
    "(./FILE), so it is rarely started by hand.\n"
    "\n"
    "Manual: scripack-run(1) and scripack(1); `scripack --help` shows how to pack.\n";

bool AnswerRuntimeOption(int argc, char** argv, int* status) {
  // Only a lone argument is considered, so `--help extra` goes to the run sequence.
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kRuntimeUsage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("scripack-run %s\n", kScripackVersion);
  } else {
    // Any other lone argument, such as a file name, is left to the run sequence with `*status`
    // untouched.
    return false;
  }
  *status = 0;
  return true;
}
