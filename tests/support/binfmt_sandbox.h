// binfmt_misc states of a test's own. Since Linux 6.7 a user namespace that
// mounts binfmt_misc gets an empty set of entries, used for every program
// started inside it and seen nowhere else; tests register, shadow and remove
// entries there, so that the machine's entries and the programs other people
// run on it are never touched. The machine's binfmt_misc is never written:
// where it is mounted, a sandbox covers it instead. Each sandbox ends with its
// process.
#pragma once

#include <string>

#include "tests/support/child_process.h"

// Runs the shell text `setup` quietly in a fresh sandbox, then `command` there.
// The sandbox starts with binfmt_misc not mounted (a tmpfs covers the
// machine's) and with binfmt-support knowing no format (an empty
// /var/lib/binfmts). Both see $SCRIPACK (the built producer), $BUILD (its
// directory), $B (the binfmt_misc directory) and the function mount_binfmt,
// which mounts a binfmt_misc of the sandbox's own; PATH has the build
// directory first. A failing setup ends with status 99 and its output on
// standard error.
ProcessResult RunInBinfmtSandbox(const std::string& setup, const std::string& command,
                                 const std::string& working_directory = "/");

// Whether this machine gives a sandbox a mount namespace of its own (for the
// cases that need binfmt_misc not mounted); if not, `why` says so.
bool SandboxAvailable(std::string* why);

// Whether this kernel gives a user namespace a binfmt_misc of its own; if not,
// `why` says so.
bool BinfmtSandboxAvailable(std::string* why);

// Makes the calling process, a child about to start packed files, use a
// binfmt_misc of its own with no entries: it enters a user and a mount
// namespace of its own and mounts a fresh binfmt_misc, so that execve of a
// packed file fails with "Exec format error" and shells read the stub, as on
// a machine without a registration, whatever the machine has registered.
// Needs Linux 6.7 or later; false, with `why`, otherwise.
bool EnterEmptyBinfmtMisc(std::string* why);

// Whether packed files can be started by execve with no binfmt_misc entry in
// the way: in a binfmt_misc of the child's own (`*own` true: the child calls
// EnterEmptyBinfmtMisc), or else on the machine itself when execve of a
// packed file finds no entry there. False, with `why`, when neither holds;
// the test then skips.
bool CanStartWithoutEntries(bool* own, std::string* why);

// EnterEmptyBinfmtMisc in a child, which ends with status 125 and the reason
// on standard error when it cannot (for Command::before_exec).
void EnterEmptyBinfmtMiscOrEnd();
