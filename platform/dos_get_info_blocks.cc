// The runtime is started as `scripack-run PROGRAM [ARGUMENT...]`, by a user, by
// a packed file's shell stub or by binfmt_misc. PROGRAM plays the part of the
// executable: its resolved path is the full path, and the ARGUMENTs joined by
// blanks are the argument string.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment_area.h"
#include "platform/os2.h"
#include "platform/program_path.h"

extern char** environ;

namespace {

// The process's own argument vector, read without main's argv.
bool ReadCommandLine(std::vector<std::string>* arguments) {
  std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
  if (file == nullptr) return false;
  std::string text;
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments->push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    strings.emplace_back(*entry);
  }
  return strings;
}

}  // namespace

uint32_t DosGetInfoBlocks(ThreadInfoBlock** thread_info, ProcessInfoBlock** process_info) {
  // Built once; the strings must stay valid for the life of the process.
  static ThreadInfoBlock thread_block;
  static ProcessInfoBlock process_block;
  static std::string* area = nullptr;

  if (area == nullptr) {
    std::vector<std::string> arguments;
    if (!ReadCommandLine(&arguments) || arguments.size() < 2) return kErrorInvalidParameter;
    const std::string& program = arguments[1];
    std::string full_path = ResolveProgramPath(program, WorkingDirectory(), std::getenv("PATH"));
    std::string argument_string =
        JoinArguments(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
    area = new std::string(
        BuildEnvironmentArea(EnvironmentStrings(), full_path, program, argument_string));
    process_block.environment = area->data();
  }
  *thread_info = &thread_block;
  *process_info = &process_block;
  return 0;
}
