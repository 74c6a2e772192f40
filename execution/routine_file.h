// Finding an external routine on disk the way the interpreter does when no
// function exit is registered.
#pragma once

#include <string>

// The file a call of `name` (as the call spells it) runs: a name with a '/'
// is taken as a path; any other is looked for in each directory of
// REGINA_MACROS, then of PATH (never the current directory). In each place the
// name is tried bare (except on PATH, where a bare name is a command), then
// with ".rexx", ".rex", ".cmd" and ".rx"; the first that exists wins, whatever
// kind of file it is. Empty when none does.
std::string FindRoutineFile(const std::string& name);

// The environment the interpreter starts a program in when it is given no
// environment name: the extension of the program name's last component, or
// "" when it has none.
std::string DefaultEnvironmentName(const std::string& program_name);
