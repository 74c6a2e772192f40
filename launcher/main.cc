#include "launcher/launcher.h"

// The command line and environment are taken from the platform's process
// information instead (see QueryProgramInfo), so argc, argv and envp go unused.
int main(int, char**, char**) {
  return RunRexxExe(kExeVersion);
}
