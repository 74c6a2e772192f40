// Bundled routines are found by the interpreter's own search, as the files
// <packed file>/<NAME>.rexx first on its search path: the caller's state
// survives a call, any spelling of a call finds its routine, the user's own
// search path comes after, and host commands never see the changed one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scripack_command.h"

namespace {

constexpr int kRexxStartFailed = 1012 & 0xFF;

struct Source {
  std::string name;
  std::string text;
};

// A program and its routines packed in a directory of their own.
class Packed {
 public:
  // Packs `main` (and `routines`) with the `form` option when not empty, as
  // `dir/name`.
  Packed(const std::string& main, const std::vector<Source>& routines, const std::string& form,
         const std::string& name = "main") {
    WriteFile(sources_.File("main.rexx"), main);
    std::vector<std::string> pack = {"pack", "--key", "1", "-o", File(name)};
    if (!form.empty()) pack.push_back(form);
    pack.push_back("main.rexx");
    for (const Source& routine : routines) {
      WriteFile(sources_.File(routine.name), routine.text);
      pack.push_back(routine.name);
    }
    ProcessResult packing = RunScripack(pack, sources_.path());
    EXPECT_EQ(packing.exit_code, 0) << packing.err;
    path_ = File(name);
  }

  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::string& path() const { return path_; }

  // Runs the packed file from its directory; `environment` holds NAME=VALUE
  // entries set and NAME alone for one removed.
  ProcessResult Run(const std::vector<std::string>& environment = {},
                    const std::string& input = "") const {
    std::vector<std::string> argv = {"env"};
    for (const std::string& entry : environment) {
      if (entry.find('=') == std::string::npos) {
        argv.push_back("-u");
      }
      argv.push_back(entry);
    }
    argv.push_back(path_);
    Command command{argv};
    command.working_directory = dir_.path();
    command.extra_environment = {"PATH=" + PathWithBuildFirst()};
    command.input = input;
    return RunProcess(command);
  }

 private:
  TempDir sources_;
  TempDir dir_;
  std::string path_;
};

const char* const kForms[] = {"", "--source-only", "--tokenize"};

// The program that crashed the interpreter: a call, then the caller's own
// `parse source`.
const char kCallThenParseSource[] = "x = r1()\nparse source s\nsay s\nexit 0\n";
const char kR1[] = "return 'x'\n";

TEST(ServedRoutinesTest, TheCallersStateSurvivesACallInEveryForm) {
  for (const char* form : kForms) {
    SCOPED_TRACE(form);
    Packed packed(kCallThenParseSource, {{"r1.rexx", kR1}}, form);
    ProcessResult run = packed.Run({"REGINA_MACROS"});
    EXPECT_EQ(run.out, "UNIX COMMAND " + packed.path() + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(ServedRoutinesTest, ARoutineFoundOnDiskLeavesTheCallersStateToo) {
  TempDir library;
  WriteFile(library.File("R1.rexx"), kR1);
  for (const char* form : kForms) {
    for (bool with_routine : {false, true}) {
      SCOPED_TRACE(std::string(form) + (with_routine ? " with a bundled routine" : " alone"));
      std::vector<Source> routines;
      if (with_routine) routines.push_back({"unused.rexx", "return 0\n"});
      Packed packed(kCallThenParseSource, routines, form);
      ProcessResult run = packed.Run({"REGINA_MACROS=" + library.path()});
      EXPECT_EQ(run.out, "UNIX COMMAND " + packed.path() + "\n");
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.exit_code, 0);
    }
  }
}

// After a call, the caller's reports and source lines are its own, as the
// interpreter gives them for the same files from disk.
TEST(ServedRoutinesTest, AfterACallReportsNameTheCallerAsFromDisk) {
  const std::string main = "x = r1()\nsay sourceline(1)\ny = 'a' + 1\nreturn 0\n";
  TempDir disk;
  WriteFile(disk.File("main.rexx"), main);
  WriteFile(disk.File("R1.rexx"), kR1);
  Command command{{REGINA_PATH, disk.File("main.rexx")}};
  command.extra_environment = {"REGINA_MACROS=" + disk.path()};
  ProcessResult reference = RunProcess(command);
  ASSERT_NE(reference.err.find("Error 41 running \"" + disk.File("main.rexx") + "\", line 3: "),
            std::string::npos)
      << reference.err;
  for (const char* form : {"", "--source-only"}) {
    SCOPED_TRACE(form);
    Packed packed(main, {{"r1.rexx", kR1}}, form);
    ProcessResult run = packed.Run();
    std::string err = reference.err;
    err.replace(err.find(disk.File("main.rexx")), disk.File("main.rexx").size(), packed.path());
    EXPECT_EQ(run.out, reference.out);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.exit_code, kRexxStartFailed);
  }
  Packed image("x = r1()\ny = 'a' + 1\nreturn 0\n", {{"r1.rexx", kR1}}, "--tokenize");
  ProcessResult run = image.Run();
  EXPECT_NE(run.err.find("Error 41 running \"" + image.path() + "\", line 2: "), std::string::npos)
      << run.err;
  EXPECT_EQ(run.exit_code, kRexxStartFailed);
}

// Every spelling of a call finds the routine file, whatever its case: the
// routine reads as the file the interpreter asked for.
TEST(ServedRoutinesTest, AnySpellingOfACallFindsTheRoutine) {
  const std::string main =
      "call checkargs 1\nsay result\nsay CheckArgs(2)\nsay 'CheckArgs'(3)\nsay 'checkargs'(4)\n"
      "return 0\n";
  const std::string routine = "parse source . . name\nreturn arg(1) name\n";
  for (const char* form : kForms) {
    SCOPED_TRACE(form);
    Packed packed(main, {{"checkargs.rexx", routine}}, form);
    ProcessResult run = packed.Run();
    const std::string& p = packed.path();
    EXPECT_EQ(run.out, "1 " + p + "/CHECKARGS.rexx\n2 " + p + "/CHECKARGS.rexx\n3 " + p +
                           "/CheckArgs.rexx\n4 " + p + "/checkargs.rexx\n");
    EXPECT_EQ(run.err, "");
  }
}

// The packed file's routines come first on the search path, the user's own
// directories after them.
TEST(ServedRoutinesTest, BundledRoutinesComeBeforeTheUsersSearchPath) {
  TempDir library;
  WriteFile(library.File("HELPER.rexx"), "return 'from disk'\n");
  WriteFile(library.File("ONDISK.rexx"), "return 'on disk' helper()\n");
  for (const char* form : kForms) {
    SCOPED_TRACE(form);
    Packed packed("say helper()\nsay ondisk()\nreturn 0\n",
                  {{"HELPER.rexx", "return 'bundled'\n"}}, form);
    ProcessResult run = packed.Run({"REGINA_MACROS=" + library.path()});
    EXPECT_EQ(run.out, "bundled\non disk bundled\n");
    EXPECT_EQ(run.err, "");
  }
}

// Host commands, of the program and of its routines, get the environment as
// the user set it; only the interpreter's own search sees the packed file.
TEST(ServedRoutinesTest, HostCommandsSeeTheUsersSearchPath) {
  const std::string main =
      "'echo \"main [$REGINA_MACROS]\"'\ncall show\n"
      "say 'value' value('REGINA_MACROS', , 'ENVIRONMENT')\nreturn 0\n";
  const std::string show =
      "'echo \"routine [$REGINA_MACROS]\"'\n"
      "address system 'printenv REGINA_MACROS || echo unset'\n"
      "say 'output' 'printenv'('REGINA_MACROS')\nreturn\n";
  TempDir library;
  for (const char* form : kForms) {
    SCOPED_TRACE(form);
    Packed packed(main, {{"show.rexx", show}}, form);
    ProcessResult unset = packed.Run({"REGINA_MACROS"});
    EXPECT_EQ(unset.out, "main []\nroutine []\nunset\noutput \nvalue " + packed.path() + "\n");
    EXPECT_EQ(unset.err, "");
    ProcessResult set = packed.Run({"REGINA_MACROS=" + library.path()});
    EXPECT_EQ(set.out, "main [" + library.path() + "]\nroutine [" + library.path() + "]\n" +
                           library.path() + "\noutput " + library.path() + "\nvalue " +
                           packed.path() + ":" + library.path() + "\n");
    EXPECT_EQ(set.err, "");
  }
}

// A path holding a ':' cannot go on the search path: its routines are served
// under /dev/null, which is no directory either.
TEST(ServedRoutinesTest, APathWithAColonServesUnderDevNull) {
  TempDir sources;
  WriteFile(sources.File("main.rexx"), "say r1()\nreturn 0\n");
  WriteFile(sources.File("r1.rexx"), "parse source . . name\nreturn name\n");
  TempDir dir;
  RunProcess({{"mkdir", dir.File("a:b")}});
  std::string path = dir.File("a:b/main");
  ProcessResult packing =
      RunScripack({"pack", "--key", "1", "-o", path, "main.rexx", "r1.rexx"}, sources.path());
  ASSERT_EQ(packing.exit_code, 0) << packing.err;
  Command command{{SCRIPACK_RUN_PATH, path}};
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.out, "/dev/null/R1.rexx\n");
  EXPECT_EQ(run.err, "");
}

// Calls nested deeper than the stack holds end the run with a message, not a
// signal: through bundled routines, and in a program packed alone.
TEST(ServedRoutinesTest, CallsNestedPastTheStackEndWithAMessage) {
  const std::vector<Source> routines = {
      {"PING.rexx", "parse arg n\nif n <= 0 then return 0\nreturn pong(n - 1) + 1\n"},
      {"PONG.rexx", "parse arg n\nif n <= 0 then return 0\nreturn ping(n - 1) + 1\n"}};
  struct Case {
    const char* name;
    std::string main;
    std::vector<Source> routines;
  };
  const Case cases[] = {
      {"bundled routines", "say ping(1000000)\nreturn 0\n", routines},
      {"an internal routine", "call down 1\nreturn 0\ndown: procedure\ncall down arg(1) + 1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Packed packed(c.main, c.routines, "");
    // The stack limit the run gets, whatever the test's own is.
    Command command{{"/bin/sh", "-c", "ulimit -s 8192 && exec \"$0\"", packed.path()}};
    command.extra_environment = {"PATH=" + PathWithBuildFirst()};
    ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "SCRIPACK(1012): Calls nested too deeply: the stack is exhausted (" +
                           packed.path() + ")\a\n");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, kRexxStartFailed);
  }
}

}  // namespace
