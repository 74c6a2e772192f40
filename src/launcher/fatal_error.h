// How the runtime ends on a refusal: its numbered line on standard error, then
// the end of the process with the refusal's code. Only the programs' own rooms
// (launcher/, and the producer's main) include this header; every other room
// returns a Verdict (common/verdict.h) and leaves the decision to them.
#pragma once

#include "common/error_codes.h"
#include "common/verdict.h"

// Writes the refusal's line (RefusalLine) to standard error and ends the
// process with its code.
[[noreturn]] void FatalError(const Verdict& verdict);

// FatalError for the refusal `code` with the formatted message. Outside text
// (paths, results) is always an argument, never part of the format.
[[noreturn]] void FatalError(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Returns when the verdict passed, else ends the process through FatalError.
void EndOnRefusal(const Verdict& verdict);
