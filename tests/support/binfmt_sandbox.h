// A binfmt_misc of the test's own. Since Linux 6.7 a user namespace that
// mounts binfmt_misc gets an empty set of entries, used for every program
// started inside it and seen nowhere else; tests register, shadow and remove
// entries there, so that the machine's entries and the programs other people
// run on it are never touched. Each sandbox ends with its shell.
#pragma once

#include <string>

#include "tests/support/child_process.h"

// Runs the shell text `setup` quietly in a fresh sandbox, then `command` there.
// Both see $SCRIPACK (the built producer), $BUILD (its directory), $B (the
// binfmt_misc directory) and the function mount_binfmt; PATH has the build
// directory first. A failing setup ends with status 99 and its output on
// standard error. Nothing is mounted until the setup calls mount_binfmt.
ProcessResult RunInBinfmtSandbox(const std::string& setup, const std::string& command,
                                 const std::string& working_directory = "/");

// Whether this kernel gives a user namespace a binfmt_misc of its own; if not,
// `why` says so.
bool BinfmtSandboxAvailable(std::string* why);
