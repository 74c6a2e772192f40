// A function registered with the interpreter (as RxFuncAdd registers a
// package's functions) comes before a bundled routine of the same name, as it
// comes before a routine file on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "execution/run_rexx_code.h"
#include "interpreter/rexx_binding.h"
#include "launcher/fatal_error.h"
#include "tests/support/child_process.h"

namespace {

APIRET APIENTRY Registered(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  static const char kAnswer[] = "registered";
  std::memcpy(result->strptr, kAnswer, sizeof kAnswer - 1);
  result->strlength = sizeof kAnswer - 1;
  return 0;
}

TEST(RegisteredFunctionTest, ComesBeforeABundledRoutine) {
  ProcessResult run = RunInChild([] {
    RexxRegisterFunctionExe("PROBE", Registered);
    static const std::string program = "say probe() other()\nreturn 0";
    static const std::string routine = "return 'bundled'";
    std::vector<BundledRoutine> routines;
    for (const char* name : {"probe", "other"}) {
      routines.push_back({name, kCodeFormSource, reinterpret_cast<const uint8_t*>(routine.data()),
                          static_cast<uint32_t>(routine.size())});
    }
    RexxCodeHeader header{};
    header.CodeForm = kCodeFormSource;
    char argument[] = "";
    int32_t exit_code = 0;
    EndOnRefusal(RunRexxCode(header, reinterpret_cast<const uint8_t*>(program.data()),
                             static_cast<uint32_t>(program.size()), "/opt/tool", argument,
                             &exit_code, routines));
  });
  EXPECT_EQ(run.out, "registered bundled\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
