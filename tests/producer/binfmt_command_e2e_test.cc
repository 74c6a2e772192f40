// `scripack binfmt`: the registration names the runtime installed beside
// scripack. Registering, removing and checking entries are tested against a
// real binfmt_misc in tests/producer/binfmt_e2e_test.cc.
#include <gtest/gtest.h>

#include "tests/support/scripack_command.h"

namespace {

TEST(BinfmtCommandTest, PrintsTheRegistrationForTheRuntimeBesideScripack) {
  ProcessResult run = RunScripack({"binfmt"}, "/");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            ":scripack:M::\\x4d\\x5a\\x3d\\x24\\x7b\\x4d\\x5a\\x2d\\x7d\\x3b::" SCRIPACK_BUILD_DIR "/scripack-run:\n");
  run = RunScripack({"binfmt", "--name", "mine"}, "/");
  EXPECT_EQ(run.out.compare(0, 14, ":mine:M::\\x4d\\"), 0) << run.out;
}

// binfmt-support registers the package's entry from its format file, whose
// magic must be the one scripack registers.
TEST(BinfmtCommandTest, ThePackageFormatHasTheSameMagic) {
  std::string line = RunScripack({"binfmt"}, "/").out;
  std::size_t magic = line.find(":M::") + 4;
  std::string expected = "magic " + line.substr(magic, line.find(':', magic) - magic) + "\n";
  EXPECT_EQ(ReadFile(SCRIPACK_BINFMTS_FORMAT),
            "package scripack\ninterpreter %BINDIR%/scripack-run\n" + expected);
}

}  // namespace
