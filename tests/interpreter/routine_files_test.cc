// The routine files served from memory: which paths are served, what reading
// and resolving them gives, and the search path the interpreter reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interpreter/routine_files.h"

namespace {

constexpr char kText[] = "return 'checked'\n";

// Lookup callback handed to ServeRoutineFiles: it answers true for CHECKARGS and checkargs with
// kText less its terminating NUL, true for EMPTY with a null pointer and zero length, and false
// for every other name. The cases below show that the name it gets is the part between the
// directory and ".rexx", so "/p/prog/OTHER.rexx" and "/p/prog/.rexx" go unserved because this
// returns false.
bool Lookup(const std::string& name, ServedText* text) {
  if (name == "CHECKARGS" || name == "checkargs") {
    *text = {kText, sizeof kText - 1};
    return true;
  }
  if (name == "EMPTY") {
    *text = {nullptr, 0};
    return true;
  }
  return false;
}

// SetUp serves under "/p/prog". TearDown serves nothing again, so RoutineFilesIdleTest finds
// nothing served whichever order the tests run in.
class RoutineFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ServeRoutineFiles("/p/prog", Lookup); }
  void TearDown() override { ServeRoutineFiles("", nullptr); }
};

// Reads to end of file and then closes the file, so each caller hands its FILE over and must not
// close it again.
std::string ReadAll(std::FILE* file) {
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// The search path is colon-separated (see the REGINA_MACROS joins below). A directory containing
// ':' could not be one entry, so "/dev/null" is given in its place.
TEST(ServedRoutineDirectoryTest, IsTheProgramsPathUnlessTheSearchPathCouldNotCarryIt) {
  EXPECT_EQ(ServedRoutineDirectory("/home/me/tool"), "/home/me/tool");
  EXPECT_EQ(ServedRoutineDirectory("/home/me/a:b/tool"), "/dev/null");
}

// Only "r" and "rb" on exactly directory + "/" + name + ".rexx" are served. A deeper path, a
// sibling directory sharing the prefix ("/p/prog2", "/p/progCHECKARGS.rexx"), the parent
// directory, another extension or case of it, and any writing or updating mode all fall through.
TEST_F(RoutineFilesTest, ServesOnlyNameDotRexxUnderTheDirectoryForReading) {
  const std::pair<const char*, const char*> unserved[] = {
      {"/p/prog/CHECKARGS", "rb"},       // the bare name, tried first, is never one
      {"/p/prog/CHECKARGS.rex", "rb"},   {"/p/prog/CHECKARGS.REXX", "rb"},
      {"/p/prog/OTHER.rexx", "rb"},      {"/p/prog/.rexx", "rb"},
      {"/p/prog/x/CHECKARGS.rexx", "rb"}, {"/p/progCHECKARGS.rexx", "rb"},
      {"/p/prog2/CHECKARGS.rexx", "rb"}, {"/p/CHECKARGS.rexx", "rb"},
      {"/p/prog/CHECKARGS.rexx", "w"},   {"/p/prog/CHECKARGS.rexx", "r+"},
      {"/p/prog/CHECKARGS.rexx", "a"},
  };
  for (const auto& c : unserved) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    std::FILE* file = nullptr;
    EXPECT_FALSE(OpenServedRoutine(c.first, c.second, &file));
    char resolved[4096];
    char* result = nullptr;
    // Resolving is checked only for the reading cases, since the other modes repeat a path that is
    // served.
    if (std::strcmp(c.second, "rb") == 0) {
      EXPECT_FALSE(ServedRoutinePath(c.first, resolved, sizeof resolved, &result));
    }
  }
  // Both spellings are served because Lookup accepts both, and "r" reads the same bytes as "rb".
  for (const char* path : {"/p/prog/CHECKARGS.rexx", "/p/prog/checkargs.rexx"}) {
    for (const char* mode : {"r", "rb"}) {
      SCOPED_TRACE(std::string(path) + " " + mode);
      std::FILE* file = nullptr;
      ASSERT_TRUE(OpenServedRoutine(path, mode, &file));
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(ReadAll(file), kText);
    }
  }
}

// A null pointer with zero length from Lookup still opens, as a file that reads as empty.
TEST_F(RoutineFilesTest, AnEmptyRoutineReadsAsAnEmptyFile) {
  std::FILE* file = nullptr;
  ASSERT_TRUE(OpenServedRoutine("/p/prog/EMPTY.rexx", "rb", &file));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file), "");
}

// Three buffers: the caller's own, where the result points back at it; none, where the result is
// newly allocated and freed by the caller; and one too small, where it still returns true because
// the path is served, but with a null result and errno ENAMETOOLONG.
TEST_F(RoutineFilesTest, AServedPathResolvesToItself) {
  const char path[] = "/p/prog/CHECKARGS.rexx";
  char resolved[4096];
  char* result = nullptr;
  ASSERT_TRUE(ServedRoutinePath(path, resolved, sizeof resolved, &result));
  EXPECT_EQ(result, resolved);
  EXPECT_STREQ(resolved, path);

  ASSERT_TRUE(ServedRoutinePath(path, nullptr, 0, &result));
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, path);
  std::free(result);

  // The path has 22 characters and sizeof path is 23, so this 22-byte buffer fits every character
  // but not the NUL.
  char small[sizeof path - 1];
  errno = 0;
  ASSERT_TRUE(ServedRoutinePath(path, small, sizeof small, &result));
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

// Only the exact name REGINA_MACROS is changed. A null or empty user value gives the directory
// alone, and otherwise the directory comes first, joined by ':'. Other names, including the
// lowercase spelling, get back the very same pointer, which EXPECT_EQ compares.
TEST_F(RoutineFilesTest, TheSearchPathPutsTheDirectoryBeforeTheUsersOwn) {
  EXPECT_STREQ(InterpreterEnvironmentValue("REGINA_MACROS", nullptr), "/p/prog");
  EXPECT_STREQ(InterpreterEnvironmentValue("REGINA_MACROS", ""), "/p/prog");
  EXPECT_STREQ(InterpreterEnvironmentValue("REGINA_MACROS", "/lib/rexx:/opt"),
               "/p/prog:/lib/rexx:/opt");
  const char value[] = "/usr/bin";
  EXPECT_EQ(InterpreterEnvironmentValue("PATH", value), value);
  EXPECT_EQ(InterpreterEnvironmentValue("regina_macros", value), value);
}

// Before any serving, every path falls through and REGINA_MACROS passes through unchanged, null
// included.
TEST(RoutineFilesIdleTest, NothingIsServedBeforeServing) {
  std::FILE* file = nullptr;
  EXPECT_FALSE(OpenServedRoutine("/p/prog/CHECKARGS.rexx", "rb", &file));
  char* result = nullptr;
  EXPECT_FALSE(ServedRoutinePath("/p/prog/CHECKARGS.rexx", nullptr, 0, &result));
  const char value[] = "/lib/rexx";
  EXPECT_EQ(InterpreterEnvironmentValue("REGINA_MACROS", value), value);
  EXPECT_EQ(InterpreterEnvironmentValue("REGINA_MACROS", nullptr), nullptr);
}

}  // namespace
