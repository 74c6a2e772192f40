// Running the decoded program through the system REXX interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/verdict.h"
#include "container/rexx_code.h"
#include "container/bundled_routine.h"

constexpr uint32_t kResultBufferSize = 256;

// Runs the program as a command with the argument copy as its one argument and
// the full path as its name; `*exit_code` receives the integer it returned, or
// 1017 when it returned nothing. Refuses with 1019 when the body is a
// tokenised image this interpreter would not run (nothing runs), with 1012,
// told already, when the interpreter fails, and with 1000 when the result is
// no integer. (Calls nested deeper than the stack holds end the process as
// the caller arranged, see EndOnStackExhaustion.) Calls to external routines
// find `routines` first (see routine_serving.h); with none, the interpreter's
// search is left as it is, exactly as before routines could be bundled. A source
// body may come with its tokenised `image` (see FindImageBesideSource), which
// the interpreter then runs.
Verdict RunRexxCode(const RexxCodeHeader& header, const uint8_t* body, uint32_t body_length,
                    const char* full_path, char* argument_copy, int32_t* exit_code,
                    const std::vector<BundledRoutine>& routines = {},
                    const uint8_t* image = nullptr, uint32_t image_length = 0);

// The result text as the program returned it: at most `length` bytes, ending
// at the first zero byte.
std::string RexxResultText(const char* text, uint32_t length);

// Converts a result text by the standard string-to-long rules in base 10,
// clamped to the signed 32-bit range. Returns false when anything is left
// after the number (a text without digits is accepted only when empty).
bool ConvertRexxResult(const std::string& text, int32_t* value);
