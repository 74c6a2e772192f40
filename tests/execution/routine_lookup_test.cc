// How a call finds its routine: bundled names, and the files served for them
// to the interpreter's search.
#include <gtest/gtest.h>

#include "container/rexx_code.h"
#include "container/bundled_routine.h"

namespace {

// Only the directories and the last extension are dropped: "two.dots.rx" keeps "two.dots". A name
// that starts with a dot and has no other dot keeps it whole.
TEST(RoutineNameTest, IsTheBaseNameWithoutExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"checkargs.rexx", "checkargs"}, {"lib/Report.cmd", "Report"},
      {"/a.b/plain", "plain"},         {"two.dots.rx", "two.dots"},
      {".hidden", ".hidden"},          {"dir/.hidden.rexx", ".hidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(RoutineName(c.first), c.second);
  }
}

TEST(RoutineNameTest, BundledNamesMatchIgnoringCaseOnly) {
  // The bodies are null with length 0, so lookup needs only the names.
  std::vector<BundledRoutine> routines = {{"checkArgs", kCodeFormSource, nullptr, 0},
                                          {"report", kCodeFormSource, nullptr, 0}};
  EXPECT_EQ(FindBundledRoutine(routines, "CHECKARGS"), &routines[0]);
  EXPECT_EQ(FindBundledRoutine(routines, "checkargs"), &routines[0]);
  EXPECT_EQ(FindBundledRoutine(routines, "Report"), &routines[1]);
  // Matching is on the whole name, ignoring case: a trailing extension or a missing last letter
  // gives null, and a match is a pointer into the vector given.
  EXPECT_EQ(FindBundledRoutine(routines, "report.rexx"), nullptr);
  EXPECT_EQ(FindBundledRoutine(routines, "repor"), nullptr);
}

}  // namespace
