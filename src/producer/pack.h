// `scripack pack`: a REXX program, and the routines it calls, into a packed
// file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackOptions {
  std::string program;
  std::vector<std::string> routines;  // files of the external routines it calls
  std::string output;    // empty: the program's name without its REXX ending
  std::string output_option;  // how the output was named: "-o" or "--output"
  bool key_given = false;
  uint32_t key = 0;
  bool plain = false;
  bool tokenize = false;     // the image alone
  bool source_only = false;  // the source alone, without its image beside it
  bool compress = true;
  std::string runtime;   // empty: kDefaultRuntime, found on PATH
  bool standalone = false;         // a native executable: the standalone runtime in front
  std::string standalone_runtime;  // empty: found beside scripack or under its prefix
};

// The image `--tokenize` stores for `file`, with its warnings (an image that
// may differ from run to run, a program that calls sourceline); reports its own
// errors.
bool TokenizeForPacking(const std::string& file, const std::string& source, std::string* image);

// Whether `source` holds `lower_case_word` in any case, anywhere.
bool MentionsWord(const std::string& source, const char* lower_case_word);

// Warns when a program or routine meant for a standalone file calls RxFuncAdd,
// which the statically linked interpreter cannot serve.
void WarnOfStandaloneLimits(const PackOptions& options, const std::string& file,
                            const std::string& source);

// `scripack pack`: returns the exit status.
int PackProgram(const PackOptions& options);
