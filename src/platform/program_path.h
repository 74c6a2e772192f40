// Works out the full path of the packed file the runtime was started for.
#pragma once

#include <string>
#include <vector>

// The entries of a PATH value in order, empty ones kept (the shell reads an
// empty entry as the working directory); none for a null value.
std::vector<std::string> SearchPathEntries(const char* search_path);

// The absolute path of `program` with symbolic links resolved. A bare name (no
// '/') that is no file in `working_directory` is looked for along `search_path`
// (a PATH value), as the shell that started us did. A name that resolves to no
// file comes back made absolute against `working_directory`, so that opening it
// fails later naming that path.
std::string ResolveProgramPath(const std::string& program,
                               const std::string& working_directory,
                               const char* search_path);

// The absolute path of the running program's own file, links resolved: from
// /proc, or where there is none (a chroot, a sandbox) from the name the kernel
// recorded when the program was started (never a search along PATH). Empty
// when neither way leads to it.
std::string OwnExecutablePath();

// The file a shell started when it handed the stub a bare name as $0. ksh93
// does so for a script it found on PATH, and keeps the script's full path in
// `$_`; left to ResolveProgramPath, the bare name would pick a file of that
// name in the working directory instead. Returns `recorded` when it is an
// absolute path to a regular file whose last component is `program`;
// otherwise `program` unchanged (a path, or a bare name the shell did not find
// on PATH: `sh FILE`, `scripack-run FILE`).
std::string StartedProgram(const std::string& program, const char* recorded);
