// The outcome of a check or a step. The rooms that check never decide what
// happens next: the runtime ends the process with the refusal's numbered line
// (launcher/fatal_error.h), `scripack inspect` prints that same line in its
// report, and the fuzz target moves on to its next input.
#pragma once

#include <cstdarg>
#include <string>

struct [[nodiscard]] Verdict {
  int code = 0;         // 0 when the check passed, else the runtime's error code
  std::string message;  // the error row's message with its values filled in
  bool told = false;    // the refusal was told already (the interpreter reports
                        // its own failures): it ends with its code, no line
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

// A refusal with `code` whose reason was told already (see Verdict::told).
Verdict ToldRefusal(int code);

// The one form of a refusal's line: RefusalText, a bell and a newline; nothing
// for a refusal told already.
std::string RefusalLine(const Verdict& verdict);

// "SCRIPACK(code): " and the message, as a line quotes it elsewhere (the
// producer's own messages).
std::string RefusalText(const Verdict& verdict);
