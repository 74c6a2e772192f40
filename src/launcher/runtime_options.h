// What `scripack-run` answers by itself, without a packed file.
#pragma once

extern const char kRuntimeUsage[];

// `scripack-run --help` and `scripack-run --version`, each only as the one
// argument: prints the usage or "scripack-run VERSION" on standard output and
// returns true with `*status` 0. Anything else is left to the run sequence
// (a file named "--help" is still run as `scripack-run ./--help`).
bool AnswerRuntimeOption(int argc, char** argv, int* status);
