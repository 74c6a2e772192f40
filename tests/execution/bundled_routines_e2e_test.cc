// Bundled routines behave as the interpreter behaves running the same files
// from disk: `REGINA_MACROS=DIR regina ./main.rexx` in DIR against the files
// packed together (`scripack pack [--tokenize] main.rexx ROUTINE...`) and run
// from a directory holding none of them.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/execution/routine_cases.h"
#include "tests/support/child_process.h"
#include "tests/support/scripack_command.h"

namespace {

constexpr int kRexxStartFailed = 1012 & 0xFF;

// `line` without each ` running "NAME"` in it.
std::string WithoutProgramNames(std::string line) {
  static const std::string kRunning = " running \"";
  std::size_t at = 0;
  while ((at = line.find(kRunning, at)) != std::string::npos) {
    std::size_t close = line.find('"', at + kRunning.size());
    if (close == std::string::npos) break;
    line.erase(at, close + 1 - at);
  }
  return line;
}

// The interpreter's "Error N" lines, without the program name each names (a
// path on disk, the routine's name in memory). (No std::regex: GCC 12 warns
// falsely about its innards in the sanitized build.)
std::vector<std::string> ErrorReports(const std::string& err) {
  std::vector<std::string> reports;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Error ", 0) == 0) reports.push_back(WithoutProgramNames(line));
  }
  return reports;
}

void WriteFiles(const TempDir& dir, const std::vector<RoutineFile>& files) {
  for (const RoutineFile& file : files) WriteFile(dir.File(file.name), file.text);
}

ProcessResult RunFromDisk(const RoutineCase& c) {
  TempDir dir;
  WriteFile(dir.File("main.rexx"), c.main);
  WriteFiles(dir, c.routines);
  WriteFiles(dir, c.on_disk);
  Command command{{REGINA_PATH, "./main.rexx"}};
  command.working_directory = dir.path();
  command.extra_environment = {"REGINA_MACROS=" + dir.path()};
  command.input = c.input;
  return RunProcess(command);
}

// Packs the case (with `form`, an option such as --tokenize, when not empty)
// and runs it from a directory holding nothing else; `packed` names the file.
ProcessResult RunBundled(const RoutineCase& c, const std::string& form,
                         std::string* packed = nullptr) {
  TempDir sources;
  TempDir library;
  TempDir elsewhere;
  WriteFile(sources.File("main.rexx"), c.main);
  WriteFiles(sources, c.routines);
  WriteFiles(library, c.on_disk);
  if (packed != nullptr) *packed = elsewhere.File("main");
  std::vector<std::string> pack = {"pack", "--key", "5EED", "-o", elsewhere.File("main")};
  if (!form.empty()) pack.push_back(form);
  pack.push_back("main.rexx");
  for (const RoutineFile& file : c.routines) pack.push_back(file.name);
  ProcessResult packing = RunScripack(pack, sources.path());
  EXPECT_EQ(packing.exit_code, 0) << packing.err;
  // Through the runtime itself: a binfmt_misc entry on the machine would
  // otherwise decide which runtime starts ./main.
  Command command{{SCRIPACK_RUN_PATH, "./main"}};
  command.working_directory = elsewhere.path();
  command.extra_environment = {"PATH=" + PathWithBuildFirst(), "REGINA_MACROS=" + library.path()};
  command.input = c.input;
  return RunProcess(command);
}

class BundledRoutinesTest : public ::testing::TestWithParam<bool> {};

TEST_P(BundledRoutinesTest, BehaveAsTheFilesRunFromDisk) {
  const bool images = GetParam();
  for (const RoutineCase& c : RoutineCases()) {
    if (images && c.source_routines_only) continue;
    SCOPED_TRACE(c.name);
    ProcessResult reference = RunFromDisk(c);
    ProcessResult bundled = RunBundled(c, images ? "--tokenize" : "");
    EXPECT_EQ(bundled.out, reference.out) << bundled.err;
    std::vector<std::string> reports = ErrorReports(reference.err);
    if (images && !c.image_reports.empty()) reports = c.image_reports;
    EXPECT_EQ(ErrorReports(bundled.err), reports) << bundled.err;
    if (c.fails) {
      EXPECT_NE(reference.exit_code, 0);
      EXPECT_EQ(bundled.exit_code, kRexxStartFailed);
    } else {
      EXPECT_EQ(bundled.exit_code, reference.exit_code) << bundled.err;
    }
  }
}

// A bundled routine is read as the file <packed file>/<NAME>.rexx, NAME as
// the call spells it (an unquoted name in upper case).
TEST(BundledRoutineTest, ParseSourceNamesTheRoutineUnderThePackedFile) {
  RoutineCase c{"parse source",
                "say showsource()\ncall showsource\nsay result\nsay 'ShowSource'()\nreturn 0\n",
                {{"ShowSource.rexx", "parse source system how name\nreturn system how name\n"}}};
  for (const char* form : {"", "--source-only", "--tokenize"}) {
    SCOPED_TRACE(form);
    std::string packed;
    ProcessResult run = RunBundled(c, form, &packed);
    EXPECT_EQ(run.out, "UNIX FUNCTION " + packed + "/SHOWSOURCE.rexx\nUNIX SUBROUTINE " + packed +
                           "/SHOWSOURCE.rexx\nUNIX FUNCTION " + packed + "/ShowSource.rexx\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(BundledRoutineTest, InspectListsTheRoutines) {
  TempDir dir;
  WriteFile(dir.File("main.rexx"), "return helper() + twice(1)\n");
  WriteFile(dir.File("helper.rexx"), "return 0\n");
  WriteFile(dir.File("Twice.cmd"), "return arg(1) * 2\n");
  ProcessResult pack = RunScripack(
      {"pack", "--key", "5EED", "--no-compress", "--source-only", "-o", "main", "main.rexx",
       "helper.rexx", "Twice.cmd"},
      dir.path());
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  ProcessResult inspect = RunScripack({"inspect", "main"}, dir.path());
  EXPECT_EQ(inspect.exit_code, 0);
  EXPECT_NE(inspect.out.find("section 1: routine \"helper\", source text, 9 bytes stored, 9 "
                             "expanded, not compressed (verifies)\n"),
            std::string::npos)
      << inspect.out;
  EXPECT_NE(inspect.out.find("section 2: routine \"Twice\", source text, 18 bytes stored, 18 "
                             "expanded, not compressed (verifies)\n"),
            std::string::npos)
      << inspect.out;
}

// Damage to a routine or to the table naming the routines ends the run with
// the runtime's numbered line before the main program runs.
TEST(BundledRoutineTest, DamageEndsTheRunBeforeAnythingRuns) {
  TempDir dir;
  WriteFile(dir.File("main.rexx"), "say 'main ran'\nreturn helper()\n");
  WriteFile(dir.File("helper.rexx"), "say 'helper ran'\nreturn 0\n");
  ProcessResult pack = RunScripack(
      {"pack", "--key", "5EED", "--no-compress", "-o", "main", "main.rexx", "helper.rexx"},
      dir.path());
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  const std::string intact = ReadFile(dir.File("main"));
  std::size_t table = intact.rfind("SPXT");
  ASSERT_NE(table, std::string::npos);
  struct Case {
    const char* name;
    std::size_t offset;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"a byte of the routine", intact.size() - 3, 1015,
       "SCRIPACK(1015): Runtime Corruption Detected\a\n"},
      {"a byte of the routine's name in the table", intact.rfind("helper"), 1021,
       "SCRIPACK(1021): Damaged section table in rexx code (" + dir.File("main") + ")\a\n"},
      {"the table's entry count", table + 4, 1021,
       "SCRIPACK(1021): Damaged section table in rexx code (" + dir.File("main") + ")\a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = intact;
    damaged[c.offset] = static_cast<char>(damaged[c.offset] ^ 0x20);
    WriteFile(dir.File("main"), damaged, 0755);
    Command command{{SCRIPACK_RUN_PATH, dir.File("main")}};
    ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, c.code & 0xFF);
  }
}

INSTANTIATE_TEST_SUITE_P(SourceAndImage, BundledRoutinesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Tokenized" : "Source";
                         });

}  // namespace
