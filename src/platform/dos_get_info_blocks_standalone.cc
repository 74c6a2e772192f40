// The standalone runtime is the program's own file: the full path is this
// process's executable, found without a search along PATH, and every
// argument after the program name belongs to the program.
#include <string>
#include <vector>

#include "platform/environment_area.h"
#include "platform/os2.h"
#include "platform/program_path.h"
#include "platform/startup_arguments.h"

extern char** environ;

uint32_t DosGetInfoBlocks(ThreadInfoBlock** thread_info, ProcessInfoBlock** process_info) {
  // Built once; the strings must stay valid for the life of the process.
  static ThreadInfoBlock thread_block;
  static ProcessInfoBlock process_block;
  static std::string* area = nullptr;

  if (area == nullptr) {
    std::string full_path = OwnExecutablePath();
    if (full_path.empty()) return kErrorInvalidParameter;
    char* const* arguments = StartupArguments();
    int count = StartupArgumentCount();
    std::string program = count > 0 ? arguments[0] : full_path;
    std::vector<std::string> words;
    if (count > 1) words.assign(arguments + 1, arguments + count);
    area = new std::string(BuildEnvironmentArea(environ, full_path, program, JoinArguments(words)));
    process_block.environment = area->data();
  }
  *thread_info = &thread_block;
  *process_info = &process_block;
  return 0;
}
