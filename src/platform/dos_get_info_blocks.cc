// The runtime is started as `scripack-run PROGRAM [ARGUMENT...]`, by a user, by
// a packed file's shell stub or by binfmt_misc. PROGRAM plays the part of the
// executable: its resolved path is the full path, and the ARGUMENTs joined by
// blanks are the argument string.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "container/packed_layout.h"
#include "platform/environment_area.h"
#include "platform/os2.h"
#include "platform/program_path.h"
#include "platform/startup_arguments.h"

extern char** environ;

namespace {

// The process's own argument vector, read without main's argv.
std::vector<std::string> CommandLine() {
  char* const* arguments = StartupArguments();
  return std::vector<std::string>(arguments, arguments + StartupArgumentCount());
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

uint32_t DosGetInfoBlocks(ThreadInfoBlock** thread_info, ProcessInfoBlock** process_info) {
  // Built once; the strings must stay valid for the life of the process.
  static ThreadInfoBlock thread_block;
  static ProcessInfoBlock process_block;
  static std::string* area = nullptr;

  if (area == nullptr) {
    std::vector<std::string> arguments = CommandLine();
    if (arguments.size() < 2) return kErrorInvalidParameter;
    const std::string& program = arguments[1];
    std::string started = StartedProgram(program, std::getenv(kStubPathVariable));
    // The stub's variable is the runtime's alone: the program gets the
    // environment its caller had.
    unsetenv(kStubPathVariable);
    std::string full_path = ResolveProgramPath(started, WorkingDirectory(), std::getenv("PATH"));
    std::string argument_string =
        JoinArguments(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
    area = new std::string(BuildEnvironmentArea(environ, full_path, program, argument_string));
    process_block.environment = area->data();
  }
  *thread_info = &thread_block;
  *process_info = &process_block;
  return 0;
}
