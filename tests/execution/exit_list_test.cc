// Which exits the interpreter is given: none, with routines bundled or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "execution/run_rexx_code.h"
#include "interpreter/rexx_binding.h"
#include "launcher/fatal_error.h"

namespace {

std::vector<std::pair<std::string, LONG>> g_exits;
bool g_called = false;

int32_t RunWith(const std::vector<BundledRoutine>& routines) {
  static const std::string program = "return 0";
  RexxCodeHeader header{};
  header.CodeForm = kCodeFormSource;
  char argument[] = "";
  g_called = false;
  g_exits.clear();
  int32_t exit_code = 0;
  EndOnRefusal(RunRexxCode(header, reinterpret_cast<const uint8_t*>(program.data()),
                           static_cast<uint32_t>(program.size()), "/opt/tool", argument,
                           &exit_code, routines));
  return exit_code;
}

TEST(ExitListTest, AProgramWithoutRoutinesGetsNoExits) {
  EXPECT_EQ(RunWith({}), 0);
  EXPECT_TRUE(g_called);
  EXPECT_TRUE(g_exits.empty());
}

// Bundled routines are found by the interpreter's own search, through no exit.
TEST(ExitListTest, BundledRoutinesGetNoExitsEither) {
  static const std::string routine = "return 1";
  std::vector<BundledRoutine> routines = {
      {"one", kCodeFormSource, reinterpret_cast<const uint8_t*>(routine.data()),
       static_cast<uint32_t>(routine.size())}};
  EXPECT_EQ(RunWith(routines), 0);
  EXPECT_TRUE(g_called);
  EXPECT_TRUE(g_exits.empty());
}

}  // namespace

// The stand-in interpreter: records the exit list and returns "0".
APIRET InvokeRexxStart(LONG, PRXSTRING, PCSZ, PRXSTRING, PCSZ, LONG, PRXSYSEXIT exits, PSHORT,
                       PRXSTRING result) {
  g_called = true;
  for (; exits != nullptr && exits->sysexit_code != RXENDLST; ++exits) {
    g_exits.emplace_back(exits->sysexit_name, exits->sysexit_code);
  }
  result->strptr[0] = '0';
  result->strlength = 1;
  return 0;
}
