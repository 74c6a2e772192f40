/*
 * Names the request variable by upper-casing the whole full path.
 */
#include "extraction/extract_request.h"
#include "platform/names.h"

std::string ExtractRequestName(const char* full_path) { return AsciiUpperCase(full_path); }
