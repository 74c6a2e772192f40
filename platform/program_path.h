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
