/*
 * Checks two helpers that build a process's environment text. JoinArguments turns an argument list
 * into one string. BuildEnvironmentArea lays out the variables, an empty terminating entry, then
 * the path, the name and the joined arguments, each ended by a NUL byte.
 */
#include <gtest/gtest.h>

#include "platform/environment_area.h"

namespace {

using std::string_literals::operator""s;

TEST(JoinArgumentsTest, JoinsWithSingleBlanksByteForByte) {
  struct Case {
    std::vector<std::string> arguments;
    std::string joined;
  };
  // Nothing is quoted, trimmed or skipped. Two empty arguments give a single blank, and quotes,
  // dollar signs and newlines pass through unchanged.
  for (const Case& c : {Case{{}, ""}, Case{{"a"}, "a"}, Case{{"a", "b c"}, "a b c"},
                        Case{{"", ""}, " "}, Case{{" x ", "", "'q'", "\"$HOME\"\n"}, " x   'q' \"$HOME\"\n"}}) {
    EXPECT_EQ(JoinArguments(c.arguments), c.joined);
  }
}

TEST(BuildEnvironmentAreaTest, LaysOutVariablesTerminatorPathNameAndArguments) {
  const char* variables[] = {"A=1", "B=2", nullptr};
  EXPECT_EQ(BuildEnvironmentArea(variables, "/p/tool", "tool", "x y"),
            "A=1\0B=2\0\0/p/tool\0tool\0x y\0"s);
  const char* none[] = {nullptr};
  EXPECT_EQ(BuildEnvironmentArea(none, "/p/tool", "./tool", ""), "\0/p/tool\0./tool\0\0"s);
  // A process whose environment was cleared may have no array at all.
  EXPECT_EQ(BuildEnvironmentArea(nullptr, "/p/tool", "./tool", ""), "\0/p/tool\0./tool\0\0"s);
}

// An empty variable would read as the empty entry that ends the list, so it is dropped instead of
// copied.
TEST(BuildEnvironmentAreaTest, LeavesOutEmptyEntriesThatWouldEndTheList) {
  const char* variables[] = {"", "A=1", "", nullptr};
  EXPECT_EQ(BuildEnvironmentArea(variables, "/t", "t", "a"), "A=1\0\0/t\0t\0a\0"s);
}

}  // namespace
