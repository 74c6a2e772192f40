// Where the launcher meets the system REXX interpreter.
#pragma once

#define INCL_REXXSAA
#include <rexxsaa.h>

#include <string>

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

// Starts a program from inside a running one, for a routine it calls. The
// environment name is always null: the interpreter drops the environment a
// program was started in when that program ends, so naming one (even
// "SYSTEM") would take it from the caller. The routine's default environment
// is then named after its program name's extension (see
// DefaultEnvironmentName).
APIRET InvokeNestedRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                             PRXSTRING instore, LONG call_type, PRXSYSEXIT exits,
                             PSHORT return_code, PRXSTRING result);

// Registers `handler` as the system exit called `name` for this process.
APIRET RegisterRexxExit(PCSZ name, RexxExitHandler* handler);

// Whether `name` is an external function registered with the interpreter (by
// RxFuncAdd, say), compared without regard to case.
bool IsRegisteredRexxFunction(const std::string& name);

// Sets a variable of the program running now (from inside an exit handler).
APIRET SetRexxVariable(const char* name, const std::string& value);

// Storage for a string handed to the interpreter to keep (a function's result).
char* AllocateRexxString(std::size_t length);
