// `scripack binfmt --check`: follows the kernel's choice for a packed file
// given to execve, entry by entry, and names the first thing in the way.
#include "producer/binfmt_check.h"

#include <unistd.h>

#include <cstdio>

#include "container/rexx_code.h"
#include "producer/binfmt_entry.h"
#include "producer/packed_file.h"
#include "producer/report_error.h"
#include "producer/stub.h"

namespace {

// The first bytes of a file packed for the runtime on PATH, as much as the
// kernel reads to pick an entry.
std::string PackedFileHead() {
  std::string stub, error;
  // The stub's result flag and error are ignored. The empty first argument gives the stub whose
  // lead a default pack writes.
  BuildStub("", &stub, &error);
  PackedContents contents;
  // A one-statement program keeps the built file small; only its leading bytes are used.
  contents.code = "exit 0";
  return BuildPackedFile(stub, contents, 0, 0).substr(0, 256);
}

// Prints the failure and its remedy on standard output and returns kExitFailure, so each failing
// branch can end with `return Fails(...)`.
int Fails(const std::string& reason, const std::string& fix) {
  std::printf("packed files started by execve do not run %s: %s\nfix: %s\n", kDefaultRuntime,
              reason.c_str(), fix.c_str());
  return kExitFailure;
}

std::string RegisterAgain(const std::string& name) {
  // When binfmt-support knows the name, the advice re-enables the entry through update-binfmts.
  // Otherwise it uses scripack's own unregister and register, carrying --name for a non-default
  // name.
  if (KnownToBinfmtSupport(name)) {
    return "update-binfmts --disable " + name + " && update-binfmts --enable " + name;
  }
  std::string option = BinfmtNameOption(name);
  return "scripack binfmt --unregister" + option + " && scripack binfmt --register" + option;
}

int CheckInterpreter(const BinfmtEntry& entry) {
  // With flag F the kernel opened the interpreter when it was registered.
  bool opened = entry.flags.find('F') != std::string::npos;
  // Without flag F the interpreter is looked up at each execve, so it must exist and be executable
  // now. With F both checks are skipped.
  if (!opened && access(entry.interpreter.c_str(), F_OK) != 0) {
    return Fails("the interpreter " + entry.interpreter + " of entry '" + entry.name +
                     "' does not exist",
                 RegisterAgain(entry.name));
  }
  if (!opened && access(entry.interpreter.c_str(), X_OK) != 0) {
    return Fails("the interpreter " + entry.interpreter + " of entry '" + entry.name +
                     "' is not executable",
                 "chmod a+x " + entry.interpreter);
  }
  std::printf("packed files started by execve run %s (binfmt_misc entry '%s')\n",
              entry.interpreter.c_str(), entry.name.c_str());
  return 0;
}

// Entry `name` does not take packed files: why not.
int ExplainMissing(const std::string& name, const BinfmtEntry* first) {
  std::string entry_dir = std::string(kBinfmtDirectory) + "/" + name;
  BinfmtEntry own;
  // Causes are tried in this order: no entry at all, a disabled entry, another entry matching
  // first, and finally an entry whose magic does not match.
  if (!ReadBinfmtEntry(name, &own)) {
    if (KnownToBinfmtSupport(name)) {
      return Fails("entry '" + name + "' is known to binfmt-support but not enabled in the kernel",
                   "update-binfmts --enable " + name);
    }
    return Fails("there is no binfmt_misc entry '" + name + "'",
                 "scripack binfmt --register" + BinfmtNameOption(name));
  }
  if (!own.enabled) {
    return Fails("entry '" + name + "' is disabled",
                 KnownToBinfmtSupport(name) ? "update-binfmts --enable " + name
                                            : "echo 1 > " + entry_dir);
  }
  // `first` is the enabled entry that matched the head earlier in the listing, so it is picked
  // before entry `name`.
  if (first != nullptr) {
    return Fails("entry '" + first->name + "' (interpreter " + first->interpreter +
                     ") was registered later and matches them first",
                 RegisterAgain(name));
  }
  return Fails("entry '" + name + "' does not match packed files", RegisterAgain(name));
}

}  // namespace

int CheckBinfmt(const std::string& name) {
  if (!BinfmtMounted()) {
    return Fails("binfmt_misc is not mounted",
                 std::string("mount -t binfmt_misc binfmt_misc ") + kBinfmtDirectory);
  }
  if (!BinfmtEnabled()) {
    return Fails("binfmt_misc is disabled",
                 std::string("echo 1 > ") + kBinfmtDirectory + "/status");
  }
  // Entries are walked in the order ListBinfmtEntries returns them. The first enabled match
  // decides, either as the named entry or as the one shadowing it.
  std::string head = PackedFileHead();
  for (const BinfmtEntry& entry : ListBinfmtEntries()) {
    if (!entry.enabled || !BinfmtEntryMatches(entry, head)) continue;
    if (entry.name == name) return CheckInterpreter(entry);
    return ExplainMissing(name, &entry);
  }
  // No enabled entry matched the head at all.
  return ExplainMissing(name, nullptr);
}
