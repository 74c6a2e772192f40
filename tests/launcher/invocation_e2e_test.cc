// Packed files started the ways programs are started: from each shell, by
// path, through PATH and symbolic links, by env, make and system(), from a
// directory whose name has blanks. PATH holds only directories of the test's
// own: one with the built runtime and one with links to the shells and tools
// the cases start, so what the machine has installed never matters. Each
// command starts in a binfmt_misc of its own with no entries (see
// binfmt_sandbox.h), so that shells read the stub whatever the machine has
// registered.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "container/packed_layout.h"
#include "container/rexx_code.h"
#include "platform/program_path.h"
#include "tests/support/binfmt_sandbox.h"
#include "tests/support/scripack_command.h"

namespace {

// Echoes its argument string, copies a line from standard input to standard
// error, and ends with 7.
constexpr char kEchoProgram[] =
    "parse arg a\nl = linein()\nsay '<'a'>'\ncall lineout 'stderr', 'in:' l\nreturn 7\n";
constexpr char kInput[] = "line one\n";

const std::vector<std::string> kArguments = {
    "two  blanks", "'single'", "\"double\"", "$HOME", "a\\b", "x\ny", "", " lead", "*", ""};

std::string JoinedArguments() {
  std::string joined;
  for (std::size_t i = 0; i < kArguments.size(); ++i) joined += (i ? " " : "") + kArguments[i];
  return joined;
}

enum class How {
  kDotSlash,         // SHELL -c './tool "$@"'
  kOnPath,           // SHELL -c 'tool "$@"', tool's directory on PATH
  kOnPathBesideDecoy,  // the same from a directory holding another packed "tool"
  kSymlink,          // SHELL -c './tool-link "$@"' in another directory
  kShellFile,        // SHELL tool
  kShellFileOnPath,  // SHELL tool, from elsewhere, tool found on PATH
  kDirect,           // PREFIX ./tool, no shell of our own (env)
  kDirectOnPath,     // PREFIX tool
};

struct Invocation {
  std::vector<std::string> prefix;
  How how;
};

class InvocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_dir_ = dir_.File("a dir/with blanks");
    link_dir_ = dir_.File("link dir");
    elsewhere_ = dir_.File("elsewhere");
    decoy_dir_ = dir_.File("decoy");
    for (const std::string& d :
         {dir_.File("a dir"), tool_dir_, link_dir_, elsewhere_, decoy_dir_}) {
      ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    }
    // A shell that hands the stub a bare name must not get this one run.
    Pack("tool", "say 'the decoy ran'; return 99");
    ASSERT_EQ(rename((tool_dir_ + "/tool").c_str(), (decoy_dir_ + "/tool").c_str()), 0);
    Pack("tool", kEchoProgram);
    ASSERT_EQ(symlink((tool_dir_ + "/tool").c_str(), (link_dir_ + "/tool-link").c_str()), 0);

    programs_ = dir_.File("programs");
    runtime_dir_ = dir_.File("runtime");
    ASSERT_EQ(mkdir(programs_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(runtime_dir_.c_str(), 0755), 0);
    for (const char* name : {"bash", "dash", "zsh", "busybox", "ksh93", "mksh", "env", "make"}) {
      LinkProgram(name);
    }
    ASSERT_EQ(symlink(SCRIPACK_RUN_PATH, (runtime_dir_ + "/scripack-run").c_str()), 0);
    std::string why;
    if (!CanStartWithoutEntries(&own_binfmt_misc_, &why)) {
      GTEST_SKIP() << why;
    }
  }

  // Links `name`, as found on the test's own PATH, into the programs directory.
  void LinkProgram(const std::string& name) {
    for (const std::string& entry : SearchPathEntries(std::getenv("PATH"))) {
      std::string path = (entry.empty() ? "." : entry) + "/" + name;
      if (access(path.c_str(), X_OK) != 0) continue;
      ASSERT_EQ(symlink(path.c_str(), (programs_ + "/" + name).c_str()), 0) << path;
      return;
    }
    FAIL() << name << " is not on PATH";
  }

  // PATH: the runtime's directory (unless left out) and the programs'.
  std::string Path(bool with_runtime = true) {
    return with_runtime ? runtime_dir_ + ":" + programs_ : programs_;
  }

  // Runs `command` in a binfmt_misc of its own.
  ProcessResult Run(Command command) {
    if (own_binfmt_misc_) command.before_exec = EnterEmptyBinfmtMiscOrEnd;
    return RunProcess(command);
  }

  void Pack(const std::string& name, const std::string& program,
            std::vector<std::string> options = {}) {
    WriteFile(tool_dir_ + "/" + name + ".rexx", program);
    std::vector<std::string> arguments = {"pack", "--key", "C0FFEE"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(name + ".rexx");
    ProcessResult pack = RunScripack(arguments, tool_dir_);
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
  }

  Command Build(const Invocation& invocation, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = invocation.prefix;
    auto script = [&](const std::string& text) {
      argv.insert(argv.end(), {"-c", text + " \"$@\"", "sh"});
    };
    std::string cwd = tool_dir_;
    std::string path = Path();
    switch (invocation.how) {
      case How::kDotSlash: script("./tool"); break;
      case How::kOnPath: script("tool"); cwd = elsewhere_; path = tool_dir_ + ":" + path; break;
      case How::kOnPathBesideDecoy:
        script("tool");
        cwd = decoy_dir_;
        path = tool_dir_ + ":" + path;
        break;
      case How::kSymlink: script("./tool-link"); cwd = link_dir_; break;
      case How::kShellFile: argv.push_back("tool"); break;
      case How::kShellFileOnPath:
        argv.push_back("tool");
        cwd = elsewhere_;
        path = tool_dir_ + ":" + path;
        break;
      case How::kDirect: argv.push_back("./tool"); break;
      case How::kDirectOnPath:
        argv.push_back("tool");
        cwd = elsewhere_;
        path = tool_dir_ + ":" + path;
        break;
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Command command{argv};
    command.working_directory = cwd;
    command.extra_environment = {"PATH=" + path};
    command.input = kInput;
    return command;
  }

  TempDir dir_;
  std::string tool_dir_, link_dir_, elsewhere_, decoy_dir_;
  std::string programs_, runtime_dir_;
  bool own_binfmt_misc_ = false;
};

std::string Describe(const Invocation& invocation) {
  const char* hows[] = {"./FILE", "via PATH", "via PATH beside a decoy", "symlink", "SHELL FILE",
                        "SHELL FILE on PATH", "direct", "direct on PATH"};
  return ::testing::PrintToString(invocation.prefix) + " " +
         hows[static_cast<int>(invocation.how)];
}

TEST_F(InvocationTest, ArgumentsStatusAndStreamsPassThroughEveryWayOfStarting) {
  std::vector<Invocation> invocations;
  for (std::vector<std::string> shell :
       {std::vector<std::string>{"bash"}, {"dash"}, {"zsh"}, {"busybox", "sh"}, {"ksh93"}}) {
    for (How how :
         {How::kDotSlash, How::kOnPath, How::kOnPathBesideDecoy, How::kSymlink, How::kShellFile}) {
      invocations.push_back({shell, how});
    }
  }
  invocations.push_back({{"mksh"}, How::kShellFile});
  invocations.push_back({{"bash", "-u"}, How::kShellFile});  // ${MZ-} survives set -u
  invocations.push_back({{"dash", "-u"}, How::kShellFile});
  invocations.push_back({{"bash"}, How::kShellFileOnPath});  // hands the runtime a bare name
  invocations.push_back({{"env"}, How::kDirect});            // execvp falls back to /bin/sh
  invocations.push_back({{"env"}, How::kDirectOnPath});

  const std::string expected_out = "<" + JoinedArguments() + ">\n";
  for (const Invocation& invocation : invocations) {
    SCOPED_TRACE(Describe(invocation));
    ProcessResult run = Run(Build(invocation, kArguments));
    EXPECT_EQ(run.out, expected_out);
    EXPECT_EQ(run.err, "in: line one\n");
    EXPECT_EQ(run.exit_code, 7);
  }
}

TEST_F(InvocationTest, SystemRunsItThroughTheShell) {
  std::string command = "./tool";
  for (const std::string& argument : kArguments) command += " " + ShellQuote(argument);
  ProcessResult run = RunInChild([&] {
    if (own_binfmt_misc_) EnterEmptyBinfmtMiscOrEnd();
    setenv("PATH", Path().c_str(), 1);
    if (chdir(tool_dir_.c_str()) != 0) std::_Exit(100);
    int status = std::system(command.c_str());
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
  });
  EXPECT_EQ(run.out, "<" + JoinedArguments() + ">\n");
  EXPECT_EQ(run.err, "in: \n");  // no input was given
  EXPECT_EQ(run.exit_code, 7);
}

TEST_F(InvocationTest, MakeRunsItAsARecipe) {
  WriteFile(tool_dir_ + "/Makefile", "all:\n\t@./tool 'two  blanks' '$$HOME' \"\"\n");
  // Started from make itself (as `make test` does), the inner make would see
  // MAKELEVEL and the outer flags and print "make[1]:".
  Command command{{"env", "-u", "MAKELEVEL", "-u", "MAKEFLAGS", "-u", "MFLAGS", "make", "-s"}};
  command.working_directory = tool_dir_;
  command.extra_environment = {"PATH=" + Path()};
  command.input = kInput;
  ProcessResult run = Run(command);
  EXPECT_EQ(run.out, "<two  blanks $HOME >\n");
  EXPECT_EQ(run.err, "in: line one\nmake: *** [Makefile:2: all] Error 7\n");
  EXPECT_EQ(run.exit_code, 2);
}

TEST_F(InvocationTest, ExitStatusesAndRuntimeFailuresPassThrough) {
  Pack("status", "parse arg n; return n");
  struct Case {
    std::string argument;
    int exit_code;
  };
  const Case cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"256", 0}, {"-1", 255}, {"1018", 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Command command{{"bash", "-c", "./status \"$@\"", "sh", c.argument}};
    command.working_directory = tool_dir_;
    command.extra_environment = {"PATH=" + Path()};
    ProcessResult run = Run(command);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, "");
  }

  std::string damaged = ReadFile(tool_dir_ + "/status");
  // The body's first byte: the program's image follows the body.
  damaged[kPackedCodeOffset + kRexxCodeHeaderSize] ^= 1;
  WriteFile(tool_dir_ + "/status", damaged, 0755);
  Command command{{"dash", "-c", "./status 1"}};
  command.working_directory = tool_dir_;
  command.extra_environment = {"PATH=" + Path()};
  ProcessResult run = Run(command);
  EXPECT_EQ(run.exit_code, 1015 & 0xFF);
  EXPECT_EQ(run.err, "SCRIPACK(1015): Runtime Corruption Detected\a\n");
}

// The stub's own variables neither change nor add to the program's
// environment: MZ keeps its value, and _0 (the runtime's) is gone.
TEST_F(InvocationTest, AnExportedMzReachesTheProgramIntact) {
  Pack("mz", "say '['value('MZ',,'ENVIRONMENT')']['value('_0',,'ENVIRONMENT')']'; return 0");
  for (const char* shell : {"bash", "dash", "zsh", "ksh93"}) {
    for (const char* value : {"kept", ""}) {
      SCOPED_TRACE(std::string(shell) + " MZ=" + value);
      Command command{{shell, "-c", "./mz"}};
      command.working_directory = tool_dir_;
      command.extra_environment = {"PATH=" + Path(), std::string("MZ=") + value};
      EXPECT_EQ(Run(command).out, std::string("[") + value + "][]\n");
    }
  }
}

TEST_F(InvocationTest, WithoutTheRuntimeTheShellSaysNotFoundWith127) {
  struct Case {
    std::vector<std::string> argv;
    std::string err;
  };
  const Case cases[] = {
      {{"bash", "-c", "./tool"}, "./tool: line 1: exec: scripack-run: not found\n"},
      {{"bash", "tool"}, "tool: line 1: exec: scripack-run: not found\n"},
      {{"dash", "-c", "./tool"}, "./tool: 1: exec: scripack-run: not found\n"},
      {{"zsh", "-c", "./tool"}, "./tool: 1: exec: scripack-run: not found\n"},
      {{"zsh", "tool"}, "tool:1: command not found: scripack-run\n"},
      {{"busybox", "sh", "-c", "./tool"}, "./tool: exec: line 1: scripack-run: not found\n"},
      {{"ksh93", "-c", "./tool"}, "./tool[1]: exec: scripack-run: not found\n"},
      {{"mksh", "tool"}, "E: tool[1]: scripack-run: inaccessible or not found\n"},
      {{"env", "./tool"}, "./tool: 1: exec: scripack-run: not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    Command command{c.argv};
    command.working_directory = tool_dir_;
    command.extra_environment = {"PATH=" + Path(false)};
    ProcessResult run = Run(command);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exit_code, 127);
  }
}

TEST_F(InvocationTest, AnAbsoluteRuntimePathNeedsNoPath) {
  // A short directory of our own: the recorded path must fit in the stub.
  char short_dir[] = "/tmp/spXXXXXX";
  ASSERT_NE(mkdtemp(short_dir), nullptr);
  std::string runtime = std::string(short_dir) + "/run";
  ASSERT_EQ(symlink(SCRIPACK_RUN_PATH, runtime.c_str()), 0);
  Pack("pinned", "return 9", {"--runtime", runtime});
  Command command{{"dash", "-c", "./pinned"}};
  command.working_directory = tool_dir_;
  command.extra_environment = {"PATH=" + Path(false)};
  ProcessResult run = Run(command);
  unlink(runtime.c_str());
  rmdir(short_dir);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 9);
}

}  // namespace
