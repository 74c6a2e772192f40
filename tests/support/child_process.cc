/*
 * Runs commands and bodies in forked children joined to the parent by three pipes, and collects
 * their output and status. RunProcess and RunInChild share one path: MakePipes before fork,
 * ConnectChild in the child moving its ends onto descriptors 0 to 2, and Collect in the parent
 * feeding standard input and draining both outputs until each ends, then waiting. TempDir,
 * ReadFile and WriteFile are file helpers for the tests.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

struct Pipes {
  int in[2], out[2], err[2];
};

Pipes MakePipes() {
  Pipes p;
  if (pipe(p.in) != 0 || pipe(p.out) != 0 || pipe(p.err) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  return p;
}

void ConnectChild(const Pipes& p) {
  dup2(p.in[0], 0);
  dup2(p.out[1], 1);
  dup2(p.err[1], 2);
  // All six originals are closed so that the child holds no stray pipe ends; a leftover write end
  // would keep the parent from ever seeing end of file.
  for (int fd : {p.in[0], p.in[1], p.out[0], p.out[1], p.err[0], p.err[1]}) close(fd);
}

ProcessResult Collect(pid_t pid, Pipes& p, const std::string& input) {
  // The parent drops the child's ends, so end of file arrives once the child and anything it
  // started have closed theirs.
  close(p.in[0]);
  close(p.out[1]);
  close(p.err[1]);
  ProcessResult result;
  std::size_t input_done = 0;
  int in_fd = p.in[1];
  fcntl(in_fd, F_SETFL, O_NONBLOCK);
  // With no input the child's standard input is closed at once, so it reads end of file at once.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = p.out[0], err_fd = p.err[0];
  while (out_fd >= 0 || err_fd >= 0) {
    // Entries with a descriptor of -1 are ignored by poll, which lets finished streams stay in the
    // array.
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        // A read of 0 or an error marks that stream finished; the loop ends only when both outputs
        // are finished.
        close(fds[i].fd);
        (i == 0 ? out_fd : err_fd) = -1;
      }
    }
    if (in_fd >= 0 && fds[2].revents != 0) {
      ssize_t n = write(in_fd, input.data() + input_done, input.size() - input_done);
      if (n > 0) input_done += static_cast<std::size_t>(n);
      // Input is written in non-blocking chunks as the pipe has room; a failed write, as when the
      // child has closed its input, ends the feeding.
      if (n < 0 || input_done == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  if (result.exited) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult RunProcess(const Command& command) {
  std::vector<std::string> environment = command.environment;
  if (command.inherit_environment) {
    environment.clear();
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  }
  for (const std::string& extra : command.extra_environment) {
    // The prefix is the name up to and including '=', so an extra "PATH=/x" replaces every
    // inherited PATH entry.
    std::string prefix = extra.substr(0, extra.find('=') + 1);
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
                      environment.end());
    environment.push_back(extra);
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  Pipes pipes = MakePipes();
  // Flushed before fork so buffered output is not written twice, once by each process.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    ConnectChild(pipes);
    if (!command.working_directory.empty() && chdir(command.working_directory.c_str()) != 0) {
      // Status 126 marks a working directory that could not be entered, and 127 an exec that
      // failed.
      _exit(126);
    }
    if (command.before_exec) command.before_exec();
    // execvp searches PATH in the environment just set, so a PATH given in extra_environment
    // decides which program starts.
    environ = envp.data();
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "exec %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  return Collect(pid, pipes, command.input);
}

ProcessResult RunInChild(const std::function<void()>& body) {
  Pipes pipes = MakePipes();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    ConnectChild(pipes);
    body();
    // std::exit flushes the child's stdio into the pipes; an assertion that failed inside the
    // child turns into kChildAssertionFailed.
    std::exit(::testing::Test::HasFailure() ? kChildAssertionFailed : 0);
  }
  return Collect(pid, pipes, "");
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR means /tmp; mkdtemp replaces the trailing XXXXXX to give a new
  // directory.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/scripack-test.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored because a destructor cannot report them.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes, int mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  // The stream is a temporary, so the file is written and closed before chmod sets its mode.
  chmod(path.c_str(), static_cast<mode_t>(mode));
}
