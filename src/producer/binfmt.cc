/*
 * Carries out `scripack binfmt`. RunBinfmt sends --check to CheckBinfmt and --unregister to
 * Unregister. For the other actions it finds a runtime, builds the registration line, and then
 * either prints that line or writes it to binfmt_misc's register file. Register and Unregister
 * first refuse the default entry when binfmt-support has a record for it, and then require
 * binfmt_misc to be mounted before touching its control files. Unregister removes an entry only
 * after reading it back and finding that it is one scripack writes. Failures are reported through
 * ReportError and returned as kExitFailure, while successes print one line and return 0.
 */
#include "producer/binfmt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "container/packed_layout.h"
#include "platform/program_path.h"
#include "producer/binfmt_check.h"
#include "producer/binfmt_entry.h"
#include "producer/report_error.h"
#include "producer/stub.h"

namespace {

// access with X_OK also succeeds for a searchable directory, so directories are excluded
// explicitly.
bool IsExecutable(const std::string& path) {
  return access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
}

// The runtime installed beside this scripack, else the first one on PATH.
bool FindRuntime(std::string* runtime) {
  // An empty path skips the lookup beside the executable, leaving only the PATH search.
  std::filesystem::path self = OwnExecutablePath();
  if (!self.empty()) {
    std::string beside = (self.parent_path() / kDefaultRuntime).string();
    if (IsExecutable(beside)) {
      *runtime = beside;
      return true;
    }
  }
  // getenv returns null when PATH is unset, and that null is passed on as it is. Entries are tried
  // in order, and the first one that passes wins.
  for (const std::string& directory : SearchPathEntries(std::getenv("PATH"))) {
    std::string candidate = directory + "/" + kDefaultRuntime;
    // The kernel needs an absolute interpreter path.
    if (!directory.empty() && directory[0] == '/' && IsExecutable(candidate)) {
      *runtime = candidate;
      return true;
    }
  }
  return false;
}

void ReportNotMounted() {
  ReportError("binfmt_misc is not mounted: mount -t binfmt_misc binfmt_misc %s",
              kBinfmtDirectory);
}

// The entry the package installs is binfmt-support's to manage.
bool RefusePackageEntry(const std::string& name, const char* what) {
  // Only the default name is refused, and only when binfmt-support has a record for it. Any other
  // name proceeds, as does the default name when binfmt-support does not know it.
  if (name != kBinfmtName || !KnownToBinfmtSupport(name)) return false;
  ReportError("the binfmt_misc entry '%s' belongs to the scripack package and binfmt-support; "
              "%s",
              name.c_str(), what);
  return true;
}

// Writes `text` to a file of binfmt_misc; false with errno set on failure.
bool WriteControl(const std::string& path, const std::string& text) {
  // There is no O_CREAT, so a missing control file makes open fail rather than creating a regular
  // file.
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The text goes out in a single write call. A short count is not retried; it counts as failure.
  ssize_t wrote = write(fd, text.data(), text.size());
  int saved_errno = errno;
  close(fd);
  // errno is restored after close may have changed it. A short but non-negative count gets EIO, so
  // the caller always has a reason to print.
  errno = wrote < 0 ? saved_errno : EIO;
  return wrote == static_cast<ssize_t>(text.size());
}

int Register(const std::string& name, const std::string& line, const std::string& runtime) {
  if (RefusePackageEntry(name, "enable it with: update-binfmts --enable scripack")) {
    return kExitFailure;
  }
  if (!BinfmtMounted()) {
    ReportNotMounted();
    return kExitFailure;
  }
  std::string register_file = std::string(kBinfmtDirectory) + "/register";
  if (!WriteControl(register_file, line)) {
    // EEXIST is taken to mean the name is registered already, and it gets its own advice naming
    // the unregister command.
    if (errno == EEXIST) {
      ReportError("binfmt_misc entry '%s' exists already; remove it first with: "
                  "scripack binfmt --unregister%s",
                  name.c_str(), BinfmtNameOption(name).c_str());
    } else {
      ReportError("cannot register with '%s': %s%s", register_file.c_str(),
                  std::strerror(errno), errno == EACCES ? " (registering needs root)" : "");
    }
    return kExitFailure;
  }
  std::printf("registered %s/%s: packed files now start %s\n", kBinfmtDirectory, name.c_str(),
              runtime.c_str());
  return 0;
}

int Unregister(const std::string& name) {
  if (RefusePackageEntry(name, "disable it with: update-binfmts --disable scripack, or remove "
                               "the package: apt remove scripack")) {
    return kExitFailure;
  }
  if (!BinfmtMounted()) {
    ReportNotMounted();
    return kExitFailure;
  }
  BinfmtEntry entry;
  if (!ReadBinfmtEntry(name, &entry)) {
    ReportError("no binfmt_misc entry '%s' is registered", name.c_str());
    return kExitFailure;
  }
  // An entry whose magic, offset or mask differ from what scripack writes is left in place even
  // though it has the requested name.
  if (!IsScripackEntry(entry)) {
    ReportError("binfmt_misc entry '%s' does not start packed files; it was left alone",
                name.c_str());
    return kExitFailure;
  }
  std::string path = std::string(kBinfmtDirectory) + "/" + name;
  // Writing -1 to an entry's own file removes that entry from binfmt_misc.
  if (!WriteControl(path, "-1")) {
    ReportError("cannot remove binfmt_misc entry '%s': %s", name.c_str(), std::strerror(errno));
    return kExitFailure;
  }
  std::printf("removed %s\n", path.c_str());
  return 0;
}

}  // namespace

bool CheckBinfmtName(const std::string& name, std::string* error) {
  // Starts false for an empty, over-long or dot-leading name. The loop can only clear it, so one
  // stray character rejects the name: 'my-pack.v2' passes, while '.hidden' and 'a/b' do not.
  bool plain = !name.empty() && name.size() <= 64 && name[0] != '.';
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          std::strchr("._+-", c) != nullptr)) {
      plain = false;
    }
  }
  // register and status are binfmt_misc's own control files, so an entry by either name would
  // collide with them.
  if (!plain || name == "register" || name == "status") {
    *error = "bad entry name '" + name + "': use 1 to 64 letters, digits and . _ + -, not "
             "starting with '.', other than 'register' and 'status'";
    return false;
  }
  return true;
}

bool BinfmtRegistration(const std::string& name, const std::string& runtime, std::string* line,
                        std::string* error) {
  // The runtime becomes a colon-separated field, so a ':' would split it and a newline would end
  // the line early.
  if (runtime.empty() || runtime[0] != '/' || runtime.find_first_of(":\n") != std::string::npos) {
    *error = "runtime '" + runtime + "' cannot be registered: it must be an absolute path "
             "without ':' or newlines";
    return false;
  }
  // :name:type:offset:magic:mask:interpreter:flags, the magic written as \x
  // escapes so that no byte of it is taken for a separator. No flags: the
  // kernel starts `runtime FILE ARGS...` with FILE as the caller named it.
  std::string text = ":" + name + ":M::";
  // Each magic byte becomes four characters, so byte 0x3a, a ':', is written as \x3a and cannot
  // end the field. The buffer of 8 holds those four characters plus the terminator.
  for (const char* c = kBinfmtMagic; *c != '\0'; ++c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(*c));
    text += escaped;
  }
  // The empty field between the two colons is the mask, meaning every magic bit must match.
  text += "::" + runtime + ":";
  *line = text;
  return true;
}

int RunBinfmt(const BinfmtOptions& options) {
  // --check and --unregister need no runtime, so they return before the lookup. Printing and
  // registering share the line built below.
  if (options.action == BinfmtAction::kCheck) return CheckBinfmt(options.name);
  if (options.action == BinfmtAction::kUnregister) return Unregister(options.name);
  std::string runtime, line, error;
  if (!FindRuntime(&runtime)) {
    ReportError("cannot find %s beside scripack or on PATH", kDefaultRuntime);
    return kExitFailure;
  }
  if (!BinfmtRegistration(options.name, runtime, &line, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  if (options.action == BinfmtAction::kPrint) {
    std::printf("%s\n", line.c_str());
    return 0;
  }
  return Register(options.name, line, runtime);
}
