// The shell stub, a packed file's first line, which starts the runtime.
#pragma once

#include <string>

// A packed file's first line, the shell stub, is kStubLead, the runtime's name
// or absolute path, then kStubTail; its newline must come before e_lfanew.
// `_0=$_` hands the runtime the shell's `$_`
// (kStubPathVariable): ksh93 passes a script found on PATH by its bare name
// as $0 and only `$_` says where it was found. A failed exec leaves its own
// status (127: not found) to `exit`.
constexpr char kStubLead[] = "MZ=${MZ-};_0=$_ exec ";
constexpr char kStubTail[] = " \"$0\" \"$@\";exit\n";
constexpr char kDefaultRuntime[] = "scripack-run";

// The binfmt_misc magic: the lead that every stub scripack has written begins
// with, the first (`MZ=${MZ-};exec `) and the present one alike, so that one
// registration starts files of both. `MZ` alone would capture other systems'
// executables.
constexpr char kBinfmtMagic[] = "MZ=${MZ-};";

// The stub line for `runtime` (empty: kDefaultRuntime), or false when an
// absolute runtime path cannot be recorded in it.
bool BuildStub(const std::string& runtime, std::string* stub, std::string* error);
