#include "platform/subprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ending_signals.h"

namespace {

std::vector<char*> NullEnded(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Moves `fd` above the standard descriptors (close-on-exec), so that putting
// the child's descriptors on 0, 1 and 2 overwrites none of them, and dup2
// clears close-on-exec on each, whichever standard streams this process was
// started without.
bool MoveAbove(int* fd) {
  *fd = fcntl(*fd, F_DUPFD_CLOEXEC, 3);
  return *fd >= 0;
}

bool SetUpStreams(const ChildSetup& setup) {
  int input = setup.input;
  int output = setup.output;
  if (!MoveAbove(&input) || !MoveAbove(&output)) return false;
  if (setup.quiet) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || !MoveAbove(&null) || dup2(null, 2) < 0) return false;
  }
  return dup2(input, 0) >= 0 && dup2(output, 1) >= 0;
}

// fork() with the child registered for ending before any signal can come
// between (ending_signals.h).
pid_t ForkWithCleanup() {
  sigset_t previous;
  BlockEndingSignals(&previous);
  pid_t pid = fork();
  int saved_errno = errno;
  if (pid == 0) {
    DropSignalCleanupInChild();
  } else if (pid > 0) {
    SetCleanupChild(pid);
  }
  RestoreSignalMask(previous);
  errno = saved_errno;
  return pid;
}

[[noreturn]] void StartChild(const ChildSetup& setup, char* const* argv, char* const* envp) {
  if (!SetUpStreams(setup) ||
      (!setup.working_directory.empty() && chdir(setup.working_directory.c_str()) != 0)) {
    _exit(127);
  }
  execve(setup.program.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

bool RunChildProcess(const ChildSetup& setup, int* status) {
  std::vector<char*> argv = NullEnded(setup.arguments);
  std::vector<char*> envp = NullEnded(setup.environment);
  HoldSignalCleanup();
  pid_t pid = ForkWithCleanup();
  if (pid == 0) StartChild(setup, argv.data(), envp.data());
  bool ok = pid > 0;
  while (ok && waitpid(pid, status, 0) < 0) ok = errno == EINTR;
  int saved_errno = errno;
  SetCleanupChild(0);
  ReleaseSignalCleanup();
  errno = saved_errno;
  return ok;
}
