/*
 * Gives tests a binfmt_misc of their own, so that packed files start as on a machine with no
 * registrations. RunInBinfmtSandbox does this for a shell script run under unshare with a user and
 * a private mount namespace. EnterEmptyBinfmtMisc does it for the calling process itself, through
 * unshare(2), the id maps and a fresh binfmt_misc mount. Each availability check tries its route
 * in a throwaway process, since namespaces once entered cannot be left. CanStartWithoutEntries
 * otherwise falls back to checking that the machine refuses a packed probe.
 */
#include "tests/support/binfmt_sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/scripack_command.h"

namespace {

constexpr char kBinfmtMisc[] = "/proc/sys/fs/binfmt_misc";

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteProcFile(const char* path, const std::string& text, std::string* why) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  // The whole text goes in one write call; the id map files take a map only in a single write, so
  // a short write counts as a failure.
  bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!written) *why = ErrnoText(std::string("cannot write ") + path);
  if (fd >= 0) close(fd);
  return written;
}

// Whether a child can enter a binfmt_misc of its own here; asked once.
bool EmptyBinfmtMiscAvailable(std::string* why) {
  // Stays -1 until the first call, then holds 1 or 0; this result and its reason are kept for the
  // rest of the test process, so the probe child is forked at most once.
  static int available = -1;
  static std::string reason;
  if (available < 0) {
    // The namespaces are entered in a forked child so that the test process stays in the machine's
    // own; the child's reason goes to standard error and so becomes probe.err.
    ProcessResult probe = RunInChild([] {
      std::string cause;
      if (EnterEmptyBinfmtMisc(&cause)) std::_Exit(0);
      std::fputs(cause.c_str(), stderr);
      std::_Exit(1);
    });
    available = probe.exit_code == 0 ? 1 : 0;
    reason = probe.err;
  }
  if (available == 0) *why = reason;
  return available == 1;
}

// Whether execve of `packed_file` on the machine itself fails with "Exec
// format error", as it does when no entry takes packed files.
bool MachineExecveRefuses(const std::string& packed_file, std::string* why) {
  int report[2];
  // Close-on-exec means a successful execve closes the write end with nothing written, so the
  // parent's read gets end of file instead of an errno.
  if (pipe2(report, O_CLOEXEC) != 0) {
    *why = ErrnoText("pipe2");
    return false;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    // The started program, if any, reads and writes /dev/null instead of the test's streams.
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    char* argv[] = {const_cast<char*>(packed_file.c_str()), nullptr};
    char* envp[] = {nullptr};
    execve(packed_file.c_str(), argv, envp);
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  // A full int means execve failed and sent its errno; anything less means it succeeded, so some
  // entry took the file.
  if (got == sizeof error && error == ENOEXEC) return true;
  *why = got == sizeof error ? std::string("execve of a packed file fails with: ") +
                                   std::strerror(error)
                             : std::string("a binfmt_misc entry on this machine starts packed "
                                           "files");
  return false;
}

}  // namespace

ProcessResult RunInBinfmtSandbox(const std::string& setup, const std::string& command,
                                 const std::string& working_directory) {
  // Setup runs in a subshell under set -e with all its output captured in log, so it stays quiet
  // unless it fails, and then the script exits 99 with the log on standard error; the command runs
  // afterwards in the same namespaces.
  std::string script =
      std::string("B=") + kBinfmtMisc + "\n"
      "mount_binfmt() { mount -t binfmt_misc binfmt_misc \"$B\"; }\n"
      "log=$( (set -e\n"
      // What the machine has mounted and registered stays out of sight.
      "mount -t tmpfs -o mode=0755 tmpfs \"$B\"\n"
      "if [ -d /var/lib/binfmts ]; then mount -t tmpfs -o mode=0755 tmpfs /var/lib/binfmts\n"
      "else mount -t tmpfs -o mode=0755 tmpfs /var/lib && mkdir /var/lib/binfmts; fi\n" +
      setup + "\n) 2>&1 ) || "
      "{ printf 'sandbox setup failed: %s\\n' \"$log\" >&2; exit 99; }\n" +
      command + "\n";
  // --map-root-user makes the caller root inside, as the tmpfs and binfmt_misc mounts require;
  // private propagation keeps these mounts out of the machine's namespace.
  Command run({"unshare", "--user", "--map-root-user", "--mount", "--propagation", "private",
               "/bin/sh", "-c", script});
  run.working_directory = working_directory;
  run.extra_environment = {"PATH=" + PathWithBuildFirst(), "SCRIPACK=" SCRIPACK_PATH,
                           "BUILD=" SCRIPACK_BUILD_DIR};
  return RunProcess(run);
}

bool SandboxAvailable(std::string* why) {
  ProcessResult probe = RunInBinfmtSandbox("", "true");
  if (probe.exit_code == 0) return true;
  *why = "no user and mount namespace of the test's own here: " + probe.err;
  return false;
}

bool BinfmtSandboxAvailable(std::string* why) {
  ProcessResult probe = RunInBinfmtSandbox("mount_binfmt", "true");
  if (probe.exit_code == 0) return true;
  *why = "binfmt_misc cannot be mounted in a user namespace here (Linux 6.7 or later "
         "needed): " + probe.err;
  return false;
}

bool EnterEmptyBinfmtMisc(std::string* why) {
  std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    *why = ErrnoText("no user and mount namespace of its own");
    return false;
  }
  // setgroups must be set to deny before gid_map can be written without privilege; each map makes
  // id 0 inside the caller's effective id outside.
  if (!WriteProcFile("/proc/self/setgroups", "deny", why) ||
      !WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1", why) ||
      !WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1", why)) {
    return false;
  }
  // Making every mount private first keeps the binfmt_misc mount that follows from propagating
  // back to the original namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = ErrnoText("cannot make the mounts private");
    return false;
  }
  // Only inside the new user namespace: mounted elsewhere, binfmt_misc would
  // be the machine's own.
  if (mount("binfmt_misc", kBinfmtMisc, "binfmt_misc", 0, nullptr) != 0) {
    *why = ErrnoText("binfmt_misc cannot be mounted in a user namespace here (Linux 6.7 or "
                     "later needed)");
    return false;
  }
  return true;
}

bool CanStartWithoutEntries(bool* own, std::string* why) {
  std::string no_own;
  *own = EmptyBinfmtMiscAvailable(&no_own);
  if (*own) return true;
  TempDir dir;
  WriteFile(dir.File("probe.rexx"), "exit 0\n");
  // A plain, source-only pack of a one-line program gives a packed file to try execve on.
  ProcessResult pack = RunScripack({"pack", "--plain", "--source-only", "probe.rexx"}, dir.path());
  if (pack.exit_code != 0) {
    *why = "cannot pack a probe: " + pack.err;
    return false;
  }
  std::string in_the_way;
  if (MachineExecveRefuses(dir.File("probe"), &in_the_way)) return true;
  *why = in_the_way + ", and no binfmt_misc of the test's own can be had: " + no_own;
  return false;
}

void EnterEmptyBinfmtMiscOrEnd() {
  std::string why;
  if (EnterEmptyBinfmtMisc(&why)) return;
  std::fprintf(stderr, "%s\n", why.c_str());
  // Ends the child at once, before exec, with 125 so the caller can tell this failure from the
  // command's own statuses.
  std::_Exit(125);
}
