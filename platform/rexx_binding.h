// Where the launcher meets the system REXX interpreter.
#pragma once

#define INCL_REXXSAA
#include <rexxsaa.h>

// The environment `rexx` itself starts programs in here, where host commands
// reach the shell. Without an environment name the interpreter would take the
// program name's extension ("" for `tool`, "EXE" for `tool.exe`), where no
// command works.
constexpr char kDefaultEnvironment[] = "SYSTEM";

// Forwards the nine arguments of RexxStart to the interpreter unchanged, except
// that a null environment name starts the program in kDefaultEnvironment.
APIRET InvokeRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                       PRXSTRING instore, PCSZ environment_name, LONG call_type,
                       PRXSYSEXIT exits, PSHORT return_code, PRXSTRING result);
