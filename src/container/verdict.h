// The outcome of a check on a packed file. The checks themselves never decide
// what happens next: the runtime ends the process with the refusal's numbered
// line, `scripack inspect` prints that same line in its report, and the fuzz
// target moves on to its next input.
#pragma once

#include <cstdarg>
#include <string>

struct Verdict {
  int code = 0;         // 0 when the check passed, else the runtime's error code
  std::string message;  // the error row's message with its values filled in
};

inline bool Passed(const Verdict& verdict) { return verdict.code == 0; }

// The text a printf-style format makes of its arguments, whatever its length.
std::string FormatMessage(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// A failed check: the error row's code and its printf-style format with the
// row's values. Outside text (paths) is always a value, never the format.
Verdict Refusal(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Code 1003 when `buffer` is null: no buffer of `size` bytes could be had for
// the program of `full_path`.
Verdict CheckAllocation(const void* buffer, unsigned long size, const char* full_path);

// The runtime's reaction to a verdict: returns when it passed, else ends the
// process through FatalError with the refusal's code and message.
void EndOnRefusal(const Verdict& verdict);

// The line FatalError writes for a refusal, bell and newline included.
std::string RefusalLine(const Verdict& verdict);
