// `scripack binfmt`: the binfmt_misc registration that lets the kernel start
// packed files, printed, made or removed.
#pragma once

#include <string>

// The binfmt_misc entry that the package installs through binfmt-support, and
// the default name of the one `scripack binfmt --register` writes.
constexpr char kBinfmtName[] = "scripack";

enum class BinfmtAction { kPrint, kRegister, kUnregister, kCheck };

struct BinfmtOptions {
  BinfmtAction action = BinfmtAction::kPrint;
  std::string name = kBinfmtName;
};

// The line that registers packed files with binfmt_misc as entry `name`,
// naming `runtime`.
bool BinfmtRegistration(const std::string& name, const std::string& runtime, std::string* line,
                        std::string* error);

// Whether `name` can name a binfmt_misc entry; false with a one-line `error`.
bool CheckBinfmtName(const std::string& name, std::string* error);

// `scripack binfmt [--register | --unregister | --check] [--name NAME]`:
// returns the exit status.
int RunBinfmt(const BinfmtOptions& options);
