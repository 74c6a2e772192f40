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

// Starts a program from inside a running one, for a routine it calls, in
// kDefaultEnvironment and with no exits. Only on a thread of its own (see
// nested_threads.h): on the running program's thread, the interpreter would
// overwrite that program's state.
APIRET InvokeNestedRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                             PRXSTRING instore, LONG call_type, PSHORT return_code,
                             PRXSTRING result);

// Registers `handler` as the external function `name` for the interpreter of
// the calling thread (the interpreter keeps them per thread).
APIRET RegisterRexxFunction(PCSZ name, RexxFunctionHandler* handler);

// Storage for a string handed to the interpreter to keep (a function's
// result), and freeing a string the interpreter handed over.
char* AllocateRexxString(std::size_t length);
void FreeRexxString(char* storage);
