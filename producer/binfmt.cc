/*
 * Makes the binfmt_misc registration that has the kernel start packed files through the runtime.
 * RunBinfmt finds the runtime with FindRuntime and formats the entry with BinfmtRegistration. It
 * then either prints the entry or writes it to the register file. Each failure is reported through
 * ReportError and returns kExitFailure.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/program_path.h"
#include "producer/producer.h"

namespace {

constexpr char kBinfmtDirectory[] = "/proc/sys/fs/binfmt_misc";
constexpr char kBinfmtName[] = "scripack";

bool IsExecutable(const std::string& path) {
  // access with X_OK also succeeds on a searchable directory, which is why directories are
  // excluded.
  return access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
}

// The runtime installed beside this scripack, else the first one on PATH.
bool FindRuntime(std::string* runtime) {
  std::error_code ignored;
  // When the link cannot be read, `self` stays empty and only PATH is searched.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  if (!self.empty()) {
    std::string beside = (self.parent_path() / kDefaultRuntime).string();
    if (IsExecutable(beside)) {
      *runtime = beside;
      return true;
    }
  }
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

}  // namespace

bool BinfmtRegistration(const std::string& runtime, std::string* line, std::string* error) {
  // ':' separates the fields of the entry and a newline ends it, so either one in the path would
  // corrupt the registration.
  if (runtime.empty() || runtime[0] != '/' || runtime.find_first_of(":\n") != std::string::npos) {
    *error = "runtime '" + runtime + "' cannot be registered: it must be an absolute path "
             "without ':' or newlines";
    return false;
  }
  // :name:type:offset:magic:mask:interpreter:flags, the magic written as \x
  // escapes so that no byte of it is taken for a separator. No flags: the
  // kernel starts `runtime FILE ARGS...` with FILE as the caller named it.
  std::string text = std::string(":") + kBinfmtName + ":M::";
  for (const char* c = kStubLead; *c != '\0'; ++c) {
    char escaped[8];
    // Each byte becomes four characters, as 'A' becomes "\x41", which with the NUL fits in the
    // 8-byte buffer.
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(*c));
    text += escaped;
  }
  // The empty offset means the magic is matched at the start of the file, and the empty mask
  // compares every bit of it.
  text += "::" + runtime + ":";
  *line = text;
  return true;
}

int RunBinfmt(bool register_now) {
  std::string runtime, line, error;
  if (!FindRuntime(&runtime)) {
    ReportError("cannot find %s beside scripack or on PATH", kDefaultRuntime);
    return kExitFailure;
  }
  if (!BinfmtRegistration(runtime, &line, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  if (!register_now) {
    std::printf("%s\n", line.c_str());
    return 0;
  }
  std::string register_file = std::string(kBinfmtDirectory) + "/register";
  int fd = open(register_file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOENT means the register file is absent, which is how an unmounted binfmt_misc shows.
    if (errno == ENOENT) {
      ReportError("binfmt_misc is not mounted: mount -t binfmt_misc binfmt_misc %s",
                  kBinfmtDirectory);
    } else {
      ReportError("cannot open '%s': %s (registering needs root)", register_file.c_str(),
                  std::strerror(errno));
    }
    return kExitFailure;
  }
  // The entry goes out in one write, as the kernel parses each write to the register file as a
  // whole entry.
  ssize_t wrote = write(fd, line.data(), line.size());
  // close may change errno, so the write's error is kept first.
  int saved_errno = errno;
  close(fd);
  if (wrote != static_cast<ssize_t>(line.size())) {
    if (wrote < 0 && saved_errno == EEXIST) {
      ReportError("'%s' is already registered; remove it first with: echo -1 > %s/%s",
                  kBinfmtName, kBinfmtDirectory, kBinfmtName);
    } else {
      ReportError("cannot register with '%s': %s", register_file.c_str(),
                  wrote < 0 ? std::strerror(saved_errno) : "short write");
    }
    return kExitFailure;
  }
  std::printf("registered %s/%s: packed files now start %s\n", kBinfmtDirectory, kBinfmtName,
              runtime.c_str());
  return 0;
}
