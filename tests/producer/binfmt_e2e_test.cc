// `scripack binfmt --register, --unregister, --check` against a real
// binfmt_misc: each case sets up its own sandbox (see binfmt_sandbox.h), in
// which the machine's binfmt_misc and binfmt-support's records are covered,
// and asserts what the command writes and how it ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/binfmt_sandbox.h"
#include "tests/support/scripack_command.h"

namespace {

struct BinfmtCase {
  const char* name;
  const char* setup;    // shell text, run quietly; @TMP@ is a fresh directory
  const char* command;  // shell text; @TMP@ as above
  int exit_code;
  const char* out;      // @BUILD@ is the build directory, @TMP@ as above
  const char* err;
};

// A copy of the producer and runtime that a case may break without harm.
#define COPY_TOOLS \
  "mkdir @TMP@/bin; cp \"$SCRIPACK\" \"$BUILD/scripack-run\" @TMP@/bin\n"
#define NOT_RUN "packed files started by execve do not run scripack-run: "
// binfmt-support's record of the package's entry, in the sandbox only.
#define PACKAGE_KNOWN "touch /var/lib/binfmts/scripack\n"
#define DUMMY_MZ "printf '%s' ':dummy:M::MZ::/bin/false:' > $B/register\n"
// A packed file that ends with status 3 when the runtime starts it; the
// commands below start it by execve and show what really ran.
#define PACKED_FILE \
  "printf 'exit 3\\n' > @TMP@/p.rexx; $SCRIPACK pack --plain @TMP@/p.rexx\n"
#define RUN_PACKED_FILE "; @TMP@/p; echo \"status $?\""
// A file packed by an earlier scripack, whose stub began `MZ=${MZ-};exec `.
#define FIRST_STUB_FILE \
  "cp " OLD_FORM_DIR "/plain-source @TMP@/old; chmod +x @TMP@/old\n"

const BinfmtCase kCases[] = {
    {"CheckNotMounted", "", "$SCRIPACK binfmt --check", 1,
     NOT_RUN "binfmt_misc is not mounted\nfix: mount -t binfmt_misc binfmt_misc "
             "/proc/sys/fs/binfmt_misc\n",
     ""},
    {"RegisterNotMounted", "", "$SCRIPACK binfmt --register", 1, "",
     "scripack: binfmt_misc is not mounted: mount -t binfmt_misc binfmt_misc "
     "/proc/sys/fs/binfmt_misc\n"},
    {"CheckBinfmtMiscDisabled", "mount_binfmt; echo 0 > $B/status", "$SCRIPACK binfmt --check", 1,
     NOT_RUN "binfmt_misc is disabled\nfix: echo 1 > /proc/sys/fs/binfmt_misc/status\n", ""},
    {"CheckNoEntry", "mount_binfmt", "$SCRIPACK binfmt --check", 1,
     NOT_RUN "there is no binfmt_misc entry 'scripack'\nfix: scripack binfmt --register\n", ""},
    {"CheckKnownToBinfmtSupportOnly", "mount_binfmt\n" PACKAGE_KNOWN, "$SCRIPACK binfmt --check",
     1,
     NOT_RUN "entry 'scripack' is known to binfmt-support but not enabled in the kernel\n"
             "fix: update-binfmts --enable scripack\n",
     ""},
    {"CheckEntryDisabled", "mount_binfmt; $SCRIPACK binfmt --register --name t; echo 0 > $B/t",
     "$SCRIPACK binfmt --check --name t", 1,
     NOT_RUN "entry 't' is disabled\nfix: echo 1 > /proc/sys/fs/binfmt_misc/t\n", ""},
    {"CheckInterpreterMissing",
     "mount_binfmt\n" COPY_TOOLS "@TMP@/bin/scripack binfmt --register --name t\n"
     "rm @TMP@/bin/scripack-run",
     "$SCRIPACK binfmt --check --name t", 1,
     NOT_RUN "the interpreter @TMP@/bin/scripack-run of entry 't' does not exist\n"
             "fix: scripack binfmt --unregister --name t && scripack binfmt --register --name t\n",
     ""},
    {"CheckInterpreterNotExecutable",
     "mount_binfmt\n" COPY_TOOLS "@TMP@/bin/scripack binfmt --register --name t\n"
     "chmod a-x @TMP@/bin/scripack-run",
     "$SCRIPACK binfmt --check --name t", 1,
     NOT_RUN "the interpreter @TMP@/bin/scripack-run of entry 't' is not executable\n"
             "fix: chmod a+x @TMP@/bin/scripack-run\n",
     ""},
    {"CheckShadowedByALaterMzEntry",
     "mount_binfmt; $SCRIPACK binfmt --register --name t\n" DUMMY_MZ PACKED_FILE,
     "$SCRIPACK binfmt --check --name t" RUN_PACKED_FILE, 0,
     NOT_RUN "entry 'dummy' (interpreter /bin/false) was registered later and matches them first\n"
             "fix: scripack binfmt --unregister --name t && scripack binfmt --register --name t\n"
             "status 1\n",
     ""},
    {"CheckPassesWhenTheMzEntryCameFirst",
     "mount_binfmt\n" DUMMY_MZ "$SCRIPACK binfmt --register --name t\n" PACKED_FILE,
     "$SCRIPACK binfmt --check --name t" RUN_PACKED_FILE, 0,
     "packed files started by execve run @BUILD@/scripack-run (binfmt_misc entry 't')\n"
     "status 3\n",
     ""},
    {"CheckPassesForThePackageEntry",
     "mount_binfmt\n" PACKAGE_KNOWN
     "printf ':scripack:M::MZ=${MZ-};::%s:' \"$BUILD/scripack-run\" > $B/register",
     "$SCRIPACK binfmt --check", 0,
     "packed files started by execve run @BUILD@/scripack-run (binfmt_misc entry 'scripack')\n",
     ""},
    {"RegisterWritesTheEntry", "mount_binfmt",
     "$SCRIPACK binfmt --register --name t && cat $B/t", 0,
     "registered /proc/sys/fs/binfmt_misc/t: packed files now start @BUILD@/scripack-run\n"
     "enabled\ninterpreter @BUILD@/scripack-run\nflags: \noffset 0\n"
     "magic 4d5a3d247b4d5a2d7d3b\n",
     ""},
    {"RegisteredEntryStartsFilesOfTheFirstStubToo",
     "mount_binfmt; $SCRIPACK binfmt --register --name t\n" FIRST_STUB_FILE,
     "PATH=/no/such @TMP@/old a b; echo \"status $?\"", 0, "old form says: a b\nstatus 7\n", ""},
    {"RegisterRefusesAnExistingEntry", "mount_binfmt; $SCRIPACK binfmt --register --name t",
     "$SCRIPACK binfmt --register --name t", 1, "",
     "scripack: binfmt_misc entry 't' exists already; remove it first with: scripack binfmt "
     "--unregister --name t\n"},
    {"RegisterRefusesThePackageEntry", "mount_binfmt\n" PACKAGE_KNOWN,
     "$SCRIPACK binfmt --register; ls $B", 0, "register\nstatus\n",
     "scripack: the binfmt_misc entry 'scripack' belongs to the scripack package and "
     "binfmt-support; enable it with: update-binfmts --enable scripack\n"},
    {"UnregisterRemovesItsEntryOnly",
     "mount_binfmt; $SCRIPACK binfmt --register --name t; $SCRIPACK binfmt --register --name u",
     "$SCRIPACK binfmt --unregister --name t && ls $B", 0,
     "removed /proc/sys/fs/binfmt_misc/t\nregister\nstatus\nu\n", ""},
    {"UnregisterWithoutAnEntry", "mount_binfmt", "$SCRIPACK binfmt --unregister --name t", 1, "",
     "scripack: no binfmt_misc entry 't' is registered\n"},
    {"UnregisterLeavesAnotherProgramsEntry", "mount_binfmt\n" DUMMY_MZ,
     "$SCRIPACK binfmt --unregister --name dummy; ls $B", 0, "dummy\nregister\nstatus\n",
     "scripack: binfmt_misc entry 'dummy' does not start packed files; it was left alone\n"},
    {"UnregisterRefusesThePackageEntry",
     "mount_binfmt\n" PACKAGE_KNOWN
     "printf ':scripack:M::MZ=${MZ-};::%s:' \"$BUILD/scripack-run\" > $B/register",
     "$SCRIPACK binfmt --unregister; ls $B", 0, "register\nscripack\nstatus\n",
     "scripack: the binfmt_misc entry 'scripack' belongs to the scripack package and "
     "binfmt-support; disable it with: update-binfmts --disable scripack, or remove the "
     "package: apt remove scripack\n"},
};

// Names the case in test listings instead of its bytes.
void PrintTo(const BinfmtCase& c, std::ostream* os) { *os << c.name; }

std::string Fill(std::string text, const std::string& temp) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@TMP@", temp},
                                    {"@BUILD@", SCRIPACK_BUILD_DIR}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
      text.replace(at, mark.size(), value);
      at += value.size();
    }
  }
  return text;
}

// A case that mounts a binfmt_misc of its own needs Linux 6.7 or later; the
// others need only a mount namespace in which the machine's is covered.
class BinfmtTest : public ::testing::TestWithParam<BinfmtCase> {
 protected:
  void SetUp() override {
    std::string why;
    bool own_binfmt_misc = std::string(GetParam().setup).find("mount_binfmt") != std::string::npos;
    if (own_binfmt_misc ? !BinfmtSandboxAvailable(&why) : !SandboxAvailable(&why)) {
      GTEST_SKIP() << why;
    }
  }
};

TEST_P(BinfmtTest, WritesAndEndsAsExpected) {
  const BinfmtCase& c = GetParam();
  TempDir temp;
  ProcessResult run =
      RunInBinfmtSandbox(Fill(c.setup, temp.path()), Fill(c.command, temp.path()));
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.out, Fill(c.out, temp.path()));
  EXPECT_EQ(run.err, Fill(c.err, temp.path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BinfmtTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BinfmtCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
