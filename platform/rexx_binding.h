// Where the launcher meets the system REXX interpreter.
#pragma once

#define INCL_REXXSAA
#include <rexxsaa.h>

// Forwards the nine arguments of RexxStart to the interpreter unchanged, except
// that a null environment name starts the program in "SYSTEM", the environment
// `rexx` itself starts programs in here, so that host commands reach the shell.
APIRET InvokeRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                       PRXSTRING instore, PCSZ environment_name, LONG call_type,
                       PRXSYSEXIT exits, PSHORT return_code, PRXSTRING result);
