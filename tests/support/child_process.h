// Runs a command or a piece of code in a child process and collects what it
// wrote and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
  bool exited = false;  // false when a signal ended it
  int exit_code = -1;   // the low 8 bits the parent sees
  int signal = 0;
  std::string out;
  std::string err;
};

struct Command {
  Command(std::vector<std::string> arguments) : argv(std::move(arguments)) {}

  std::vector<std::string> argv;        // argv[0] is looked up on PATH when it has no '/'
  std::vector<std::string> environment; // used as given when inherit_environment is false
  bool inherit_environment = true;
  std::vector<std::string> extra_environment;  // NAME=VALUE entries set on top
  std::string working_directory;        // empty: the test's own
  std::string input;                    // fed to standard input, which is then closed
  // Runs in the child, in its working directory, just before the program
  // starts (e.g. to enter namespaces of its own).
  std::function<void()> before_exec;
};

ProcessResult RunProcess(const Command& command);

// The status a RunInChild child ends with when `body` returns and the test has
// failed by then. An assertion failing in the child never reaches the parent's
// test result: a body hands its verdict back through its exit status, and the
// parent asserts it.
constexpr int kChildAssertionFailed = 120;

// Forks, runs `body` with standard output and error captured, then exits 0 if
// `body` returned (kChildAssertionFailed if an assertion failed in the child).
ProcessResult RunInChild(const std::function<void()>& body);

// A fresh directory under $TMPDIR, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes, int mode = 0644);
