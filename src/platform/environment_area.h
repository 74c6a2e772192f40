// Lays out the process's environment area the way the launcher walks it.
#pragma once

#include <string>
#include <vector>

// Joins the program's arguments with single blanks, byte for byte, into the
// one argument string the program receives.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Each string of the area followed by a NUL: the entries of `environment` (a
// null-terminated array like `environ`, or null for none; empty entries are
// left out, since an empty string ends the list), an empty string, the full
// path, the program name and the argument string.
std::string BuildEnvironmentArea(const char* const* environment, const std::string& full_path,
                                 const std::string& program_name,
                                 const std::string& argument_string);
