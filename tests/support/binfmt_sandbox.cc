#include "tests/support/binfmt_sandbox.h"

#include "tests/support/scripack_command.h"

ProcessResult RunInBinfmtSandbox(const std::string& setup, const std::string& command,
                                 const std::string& working_directory) {
  std::string script =
      "B=/proc/sys/fs/binfmt_misc\n"
      "mount_binfmt() { mount -t binfmt_misc binfmt_misc \"$B\"; }\n"
      "log=$( (set -e\n" + setup + "\n) 2>&1 ) || "
      "{ printf 'sandbox setup failed: %s\\n' \"$log\" >&2; exit 99; }\n" +
      command + "\n";
  Command run({"unshare", "--user", "--map-root-user", "--mount", "--propagation", "private",
               "/bin/sh", "-c", script});
  run.working_directory = working_directory;
  run.extra_environment = {"PATH=" + PathWithBuildFirst(), "SCRIPACK=" SCRIPACK_PATH,
                           "BUILD=" SCRIPACK_BUILD_DIR};
  return RunProcess(run);
}

bool BinfmtSandboxAvailable(std::string* why) {
  ProcessResult probe = RunInBinfmtSandbox("mount_binfmt", "true");
  if (probe.exit_code == 0) return true;
  *why = "binfmt_misc cannot be mounted in a user namespace here (Linux 6.7 or later "
         "needed): " + probe.err;
  return false;
}
