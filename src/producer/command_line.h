// The producer's command line: which command, and its options.
#pragma once

#include <string>
#include <vector>

#include "producer/binfmt.h"
#include "producer/pack.h"
#include "producer/relink.h"

enum class Action { kPack, kInspect, kRelink, kBinfmt, kHelp, kVersion };

struct CommandLine {
  Action action = Action::kHelp;
  PackOptions pack;
  std::string inspect_file;
  RelinkOptions relink;
  BinfmtOptions binfmt;
};

extern const char kUsage[];

// Reads the arguments after the command name. On a usage error returns false
// with a one-line `error`.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* error);
