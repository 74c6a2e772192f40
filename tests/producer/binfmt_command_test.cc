// `scripack binfmt`: the registration names the runtime installed beside
// scripack; registering needs a mounted binfmt_misc.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/scripack_command.h"

namespace {

TEST(BinfmtCommandTest, PrintsTheRegistrationForTheRuntimeBesideScripack) {
  ProcessResult run = RunScripack({"binfmt"}, "/");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            ":scripack:M::\\x4d\\x5a\\x3d\\x24\\x7b\\x4d\\x5a\\x2d\\x7d\\x3b\\x5f\\x30\\x3d\\x24"
            "\\x5f\\x20\\x65\\x78\\x65\\x63\\x20::" SCRIPACK_BUILD_DIR "/scripack-run:\n");
}

TEST(BinfmtCommandTest, RegisterExplainsAnUnmountedBinfmtMisc) {
  // Where binfmt_misc is mounted the test would change the machine: skipped.
  if (access("/proc/sys/fs/binfmt_misc/register", F_OK) == 0) {
    GTEST_SKIP() << "binfmt_misc is mounted";
  }
  ProcessResult run = RunScripack({"binfmt", "--register"}, "/");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "scripack: binfmt_misc is not mounted: mount -t binfmt_misc binfmt_misc "
            "/proc/sys/fs/binfmt_misc\n");
}

}  // namespace
