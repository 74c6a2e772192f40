#include <gtest/gtest.h>

#include "platform/environment_area.h"

namespace {

using std::string_literals::operator""s;

TEST(JoinArgumentsTest, JoinsWithSingleBlanksByteForByte) {
  struct Case {
    std::vector<std::string> arguments;
    std::string joined;
  };
  for (const Case& c : {Case{{}, ""}, Case{{"a"}, "a"}, Case{{"a", "b c"}, "a b c"},
                        Case{{"", ""}, " "}, Case{{" x ", "", "'q'", "\"$HOME\"\n"}, " x   'q' \"$HOME\"\n"}}) {
    EXPECT_EQ(JoinArguments(c.arguments), c.joined);
  }
}

TEST(BuildEnvironmentAreaTest, LaysOutVariablesTerminatorPathNameAndArguments) {
  EXPECT_EQ(BuildEnvironmentArea({"A=1", "B=2"}, "/p/tool", "tool", "x y"),
            "A=1\0B=2\0\0/p/tool\0tool\0x y\0"s);
  EXPECT_EQ(BuildEnvironmentArea({}, "/p/tool", "./tool", ""), "\0/p/tool\0./tool\0\0"s);
}

TEST(BuildEnvironmentAreaTest, LeavesOutEmptyEntriesThatWouldEndTheList) {
  EXPECT_EQ(BuildEnvironmentArea({"", "A=1", ""}, "/t", "t", "a"), "A=1\0\0/t\0t\0a\0"s);
}

}  // namespace
