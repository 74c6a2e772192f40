// Runs a main program with routines handed to the runtime's execution step
// directly, as a packed file with bundled routines would after decoding:
//   routine_runner [--tokenize] MAIN [ROUTINE...] [-- ARGUMENT STRING]
// For comparing bundled routines with the interpreter running the same files
// from disk, before and apart from how a packed file stores them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "execution/run_rexx_code.h"
#include "producer/producer.h"

namespace {

std::string ReadOrDie(const std::string& path) {
  std::string text;
  std::string error;
  if (!ReadProgram(path, &text, &error)) {
    std::fprintf(stderr, "routine_runner: %s\n", error.c_str());
    std::exit(2);
  }
  return text;
}

// Tokenises in a child process, as the producer does in a process of its own:
// the interpreter keeps state from one RexxStart to the next in a process.
std::string Tokenized(const std::string& path, const std::string& source) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::exit(2);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    std::string image;
    if (!TokenizeProgram(path, source, &image)) _exit(1);
    _exit(write(pipe_fds[1], image.data(), image.size()) == static_cast<ssize_t>(image.size()) ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::string image;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) image.append(buffer, got);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || image.empty()) {
    std::fprintf(stderr, "routine_runner: cannot tokenise %s\n", path.c_str());
    std::exit(2);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> operands(argv + 1, argv + argc);
  bool tokenize = !operands.empty() && operands[0] == "--tokenize";
  if (tokenize) operands.erase(operands.begin());
  std::string argument_string;
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (operands[i] != "--") continue;
    if (i + 1 < operands.size()) argument_string = operands[i + 1];
    operands.resize(i);
    break;
  }
  if (operands.empty()) {
    std::fprintf(stderr, "usage: routine_runner [--tokenize] MAIN [ROUTINE...] [-- ARGS]\n");
    return 2;
  }

  // The codes live as long as the process, as decoded bodies do.
  static std::vector<std::string> codes;
  codes.reserve(operands.size());
  for (const std::string& path : operands) {
    std::string source = ReadOrDie(path);
    codes.push_back(tokenize ? Tokenized(path, source) : source);
  }
  uint32_t code_form = tokenize ? kCodeFormTokenized : kCodeFormSource;
  std::vector<BundledRoutine> routines;
  for (std::size_t i = 1; i < operands.size(); ++i) {
    const std::string& code = codes[i];
    routines.push_back({RoutineName(operands[i]), code_form,
                        reinterpret_cast<const uint8_t*>(code.data()),
                        static_cast<uint32_t>(code.size())});
  }

  RexxCodeHeader header{};
  header.CodeForm = code_form;
  char* full_path = realpath(operands[0].c_str(), nullptr);
  return RunRexxCode(header, reinterpret_cast<const uint8_t*>(codes[0].data()),
                     static_cast<uint32_t>(codes[0].size()), full_path,
                     argument_string.data(), routines);
}
