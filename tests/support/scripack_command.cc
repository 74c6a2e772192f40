/*
 * Wraps the built producer in Command values and decodes its output in this process.
 * ScripackCommand puts SCRIPACK_PATH before the arguments and sets PATH through extra_environment,
 * and RunScripack passes that Command to RunProcess.
 */
#include "tests/support/scripack_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::string PathWithBuildFirst() {
  const char* path = std::getenv("PATH");
  // Falls back to /usr/bin:/bin when PATH is unset, so the build directory is never the only
  // entry.
  return std::string(SCRIPACK_BUILD_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

Command ScripackCommand(std::vector<std::string> arguments, const std::string& working_directory) {
  arguments.insert(arguments.begin(), SCRIPACK_PATH);
  Command command{arguments};
  command.working_directory = working_directory;
  command.extra_environment = {"PATH=" + PathWithBuildFirst()};
  return command;
}

ProcessResult RunScripack(std::vector<std::string> arguments, const std::string& working_directory) {
  return RunProcess(ScripackCommand(std::move(arguments), working_directory));
}

DecodedFile DecodePackedFile(const std::string& path) {
  PackedProgram program;
  Verdict verdict = OpenPackedProgram(path.c_str(), &program);
  if (!Passed(verdict)) {
    std::fputs(RefusalLine(verdict).c_str(), stderr);
    // Exits with the verdict's code, which ends the whole test binary and not just the current
    // test.
    std::exit(verdict.code);
  }
  DecodedFile decoded{};
  decoded.header = program.header;
  decoded.scramble_key = program.scramble_key;
  // The body is copied into a std::string, so the result does not depend on program after it
  // returns.
  decoded.body.assign(reinterpret_cast<char*>(program.body.data()), program.body.length);
  return decoded;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Each quote becomes '\'', which closes the quoting, adds an escaped quote and reopens. For
  // example, it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted before they are returned.
  std::sort(names.begin(), names.end());
  return names;
}
