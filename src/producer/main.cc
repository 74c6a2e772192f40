// scripack: packs REXX programs into files that run by themselves.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build_config.h"
#include "common/version.h"
#include "producer/binfmt.h"
#include "producer/command_line.h"
#include "producer/inspect.h"
#include "producer/pack.h"
#include "producer/relink.h"
#include "producer/report_error.h"
#include "producer/standard_streams.h"
#include "producer/tokenize_reproducibly.h"

namespace {

// Dispatches the parsed action: help and version print and succeed, while the others return their
// own command's exit status. An action outside the switch gives the failure status.
int RunAction(const CommandLine& line) {
  switch (line.action) {
    case Action::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case Action::kVersion:
      std::printf("scripack %s\n", kScripackVersion);
      return 0;
    case Action::kPack:
      return PackProgram(line.pack);
    case Action::kInspect:
      return InspectPackedFile(line.inspect_file);
    case Action::kRelink:
      return RelinkPackedFile(line.relink);
    case Action::kBinfmt:
      return RunBinfmt(line.binfmt);
  }
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // A process started with exactly the tokenise child argument runs as the tokenising child and
  // never parses a command line.
  if (argc == 2 && std::strcmp(argv[1], kTokenizeChildArgument) == 0) return RunTokenizeChild();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(arguments, &line, &error)) {
    ReportError("%s (see scripack --help)", error.c_str());
    // A usage error exits with the usage status and runs no action.
    return kExitUsage;
  }
  int status = RunAction(line);
  // Output that did not reach its reader is a failure, as a full disk is.
  if (!CloseStandardOutput(&error)) {
    ReportError("%s", error.c_str());
    // A close failure keeps an earlier nonzero status and only turns success into failure.
    if (status == 0) status = kExitFailure;
  }
  return status;
}
