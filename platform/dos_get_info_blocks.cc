// The runtime is started as `scripack-run PROGRAM [ARGUMENT...]`, by a user, by
// a packed file's shell stub or by binfmt_misc. PROGRAM plays the part of the
// executable: its resolved path is the full path, and the ARGUMENTs joined by
// blanks are the argument string.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment_area.h"
#include "platform/os2.h"
#include "platform/program_path.h"

extern char** environ;

namespace {

// The whole of a file whose size the kernel does not report, such as those
// under /proc.
bool ReadWholeFile(const char* path, std::string* text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  ssize_t count;
  while ((count = read(fd, chunk, sizeof chunk)) != 0) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    text->append(chunk, static_cast<std::size_t>(count));
  }
  close(fd);
  return count == 0;
}

// The process's own argument vector, read without main's argv.
bool ReadCommandLine(std::vector<std::string>* arguments) {
  std::string text;
  if (!ReadWholeFile("/proc/self/cmdline", &text)) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments->emplace_back(text, start, end - start);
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

}  // namespace

uint32_t DosGetInfoBlocks(ThreadInfoBlock** thread_info, ProcessInfoBlock** process_info) {
  // Built once; the strings must stay valid for the life of the process.
  static ThreadInfoBlock thread_block;
  static ProcessInfoBlock process_block;
  static std::string* area = nullptr;

  if (area == nullptr) {
    std::vector<std::string> arguments;
    if (!ReadCommandLine(&arguments) || arguments.size() < 2) return kErrorInvalidParameter;
    std::string program = std::move(arguments[1]);
    std::string full_path = ResolveProgramPath(program, WorkingDirectory(), std::getenv("PATH"));
    arguments.erase(arguments.begin(), arguments.begin() + 2);
    std::string argument_string = JoinArguments(arguments);
    area = new std::string(BuildEnvironmentArea(environ, full_path, program, argument_string));
    thread_block.thread_id = static_cast<uint32_t>(gettid());
    process_block.process_id = static_cast<uint32_t>(getpid());
    process_block.parent_id = static_cast<uint32_t>(getppid());
    // The command line is the program name and the argument string, the last
    // two strings of the area.
    std::size_t arguments_at = area->size() - 1 - argument_string.size();
    std::size_t program_at = arguments_at - 1 - program.size();
    process_block.command_line = area->data() + program_at;
    process_block.environment = area->data();
  }
  *thread_info = &thread_block;
  *process_info = &process_block;
  return 0;
}
