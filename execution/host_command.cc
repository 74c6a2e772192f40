#include "execution/host_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kCommandNotRun = 127;  // what the shell reports for a command it cannot start

// Starts `/bin/sh -c command`; its standard output goes to `output_fd` when
// that is not -1. Returns the child's process id, or -1.
pid_t StartShell(const std::string& command, int output_fd, int unused_fd) {
  // Anything the program wrote so far comes before the command's output.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child != 0) return child;
  if (output_fd != -1) {
    dup2(output_fd, STDOUT_FILENO);
    close(output_fd);
    close(unused_fd);
  }
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(kCommandNotRun);
}

int WaitForRc(pid_t child) {
  if (child < 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

int RunHostCommand(const std::string& command) { return WaitForRc(StartShell(command, -1, -1)); }

int RunHostCommandForOutput(const std::string& command, std::string* output) {
  output->clear();
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  pid_t child = StartShell(command, pipe_fds[1], pipe_fds[0]);
  close(pipe_fds[1]);
  char buffer[4096];
  for (;;) {
    ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got > 0) {
      output->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  return WaitForRc(child);
}

std::string CommandOutputAsResult(const std::string& output) {
  std::string result;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    if (start > 0) result += ' ';
    result.append(output, start, end - start);
    start = end;
    if (start < output.size() && output.compare(start, 2, "\r\n") == 0) {
      start += 2;
    } else if (start < output.size()) {
      start += 1;
    }
  }
  std::size_t last = result.find_last_not_of(' ');
  result.erase(last == std::string::npos ? 0 : last + 1);
  return result;
}
