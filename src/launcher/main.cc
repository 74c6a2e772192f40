#include "launcher/launcher.h"
#include "launcher/runtime_options.h"

// Apart from a lone --help or --version, the command line and environment are
// taken from the platform's process information instead (see
// QueryProgramInfo), so the run sequence does not use argc, argv and envp.
int main(int argc, char** argv, char**) {
  int status = 0;
  if (AnswerRuntimeOption(argc, argv, &status)) return status;
  return RunRexxExe(kExeVersion);
}
