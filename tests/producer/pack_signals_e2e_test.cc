// What ends `scripack pack` from outside: a file-size limit makes it report
// and fail, and any signal that ends it leaves no file behind and no
// tokenising child running, then ends it as that signal does; a signal
// ignored when it started stays ignored.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>

#include "tests/support/scripack_command.h"

extern char** environ;

namespace {

constexpr char kProgram[] = "say 'packed'\nreturn 3\n";

// `scripack ARGUMENTS...` in `directory`, standard error kept, ended by the
// system call it makes.
struct TracedRun {
  bool exited = false;
  int exit_code = -1;
  int signal = 0;
  std::string err;
  pid_t child_at_stop = 0;  // the producer's own child when it stopped, or 0
};

struct Interruption {
  long syscall_number;  // stop at the first entry to this system call
  int signal_number;    // then send this signal
  std::vector<int> ignored;  // signals ignored before the producer starts
  bool hold_child = false;   // stop the producer's child, so that only the producer ends it
};

[[noreturn]] void StartTraced(const std::vector<std::string>& arguments,
                              const std::string& directory, const std::string& err_file,
                              const std::vector<int>& ignored) {
  int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int null = open("/dev/null", O_RDWR);
  if (err < 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0 ||
      chdir(directory.c_str()) != 0) {
    _exit(126);
  }
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // a signal that dumps core leaves nothing either
  for (int number : ignored) signal(number, SIG_IGN);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.push_back("PATH=" + PathWithBuildFirst());
  environment.push_back("SOURCE_DATE_EPOCH=1700000000");
  std::vector<char*> argv, envp;
  std::string producer = SCRIPACK_PATH;
  argv.push_back(producer.data());
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  raise(SIGSTOP);
  execve(producer.c_str(), argv.data(), envp.data());
  _exit(127);
}

// The first child of `pid` listed by the kernel, or 0.
pid_t FirstChild(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

TracedRun RunInterrupted(const std::vector<std::string>& arguments, const std::string& directory,
                         const Interruption& interruption) {
  TracedRun result;
  TempDir logs;
  pid_t pid = fork();
  if (pid == 0) StartTraced(arguments, directory, logs.File("err"), interruption.ignored);
  int status = 0;
  waitpid(pid, &status, 0);  // the SIGSTOP before exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  int pass_on = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
    pass_on = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFSTOPPED(status)) break;
    int stop = WSTOPSIG(status);
    if (stop != (SIGTRAP | 0x80)) {
      pass_on = stop == SIGTRAP ? 0 : stop;  // SIGTRAP: the stop after exec
      continue;
    }
    long number = ptrace(PTRACE_PEEKUSER, pid, offsetof(user_regs_struct, orig_rax), nullptr);
    if (number != interruption.syscall_number) continue;
    // Stopped at the entry.
    result.child_at_stop = FirstChild(pid);
    if (interruption.hold_child && result.child_at_stop != 0) kill(result.child_at_stop, SIGSTOP);
    kill(pid, interruption.signal_number);
    ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    break;
  }
  result.exited = WIFEXITED(status);
  if (result.exited) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.err = ReadFile(logs.File("err"));
  return result;
}

class PackSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the system-call stop reads x86-64 registers";
#endif
    WriteFile(dir_.File("tool.rexx"), kProgram);
    WriteFile(dir_.File("helper.rexx"), "return 1\n");
    WriteFile(dir_.File("out"), "old");
  }

  TempDir dir_;
};

const std::vector<std::string> kPack = {"pack", "--key", "1", "-o", "out", "tool.rexx"};
// With a routine, which the interpreter in the producer's own process parses.
const std::vector<std::string> kPackWithRoutine = {"pack", "--key", "1", "-o", "out",
                                                   "tool.rexx", "helper.rexx"};

// Stopped as the packed file is flushed to disk under its hidden name, just
// before it is renamed into place.
TEST_F(PackSignalsTest, EveryEndingSignalRemovesTheHalfWrittenFileAndEndsByThatSignal) {
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                     SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(number));
    TracedRun run = RunInterrupted(kPack, dir_.path(), {SYS_fsync, number, {}});
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, number);
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(ListDirectory(dir_.path()),
                ::testing::ElementsAre("helper.rexx", "out", "tool.rexx"));
    EXPECT_EQ(ReadFile(dir_.File("out")), "old");
  }
}

// Stopped as the producer waits for its tokenising child: the child is ended
// and reaped before the producer ends.
TEST_F(PackSignalsTest, AnEndingSignalWhileTokenisingEndsTheChildToo) {
  for (int number : {SIGHUP, SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(number));
    TracedRun run = RunInterrupted(kPack, dir_.path(), {SYS_wait4, number, {}, true});
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, number);
    ASSERT_NE(run.child_at_stop, 0);
    bool child_gone = kill(run.child_at_stop, 0) != 0 && errno == ESRCH;
    EXPECT_TRUE(child_gone);
    if (!child_gone) kill(run.child_at_stop, SIGKILL);
    EXPECT_THAT(ListDirectory(dir_.path()),
                ::testing::ElementsAre("helper.rexx", "out", "tool.rexx"));
  }
}

// `nohup scripack pack ...`, or a job a shell started in the background with
// SIGINT ignored, finishes.
TEST_F(PackSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  struct Case {
    int signal_number;
    long syscall_number;
  };
  std::vector<Case> cases;
  for (int number : {SIGHUP, SIGINT, SIGQUIT}) {
    for (long syscall_number : {long{SYS_fsync}, long{SYS_wait4}}) {
      cases.push_back({number, syscall_number});
    }
  }
  for (const Case& c : cases) {
    for (const std::vector<std::string>* arguments : {&kPack, &kPackWithRoutine}) {
      SCOPED_TRACE(::testing::Message() << strsignal(c.signal_number) << " at system call "
                                        << c.syscall_number << ", "
                                        << ::testing::PrintToString(*arguments));
      WriteFile(dir_.File("out"), "old");
      TracedRun run = RunInterrupted(*arguments, dir_.path(),
                                     {c.syscall_number, c.signal_number, {c.signal_number}});
      EXPECT_TRUE(run.exited) << "signal " << run.signal;
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, "");
      if (run.exit_code == 0) {
        EXPECT_EQ(DecodePackedFile(dir_.File("out")).body, kProgram);
      }
      EXPECT_THAT(ListDirectory(dir_.path()),
                  ::testing::ElementsAre("helper.rexx", "out", "tool.rexx"));
    }
  }
}

// Under a file-size limit, set in the producer's own process, every write
// that passes it fails with a message: the program's source handed to the
// tokenising child, the image the child hands back, the packed file itself.
TEST_F(PackSignalsTest, AFileSizeLimitIsReportedWhereverItIsMet) {
  std::string big = "return 0\n";
  while (big.size() < 40000) big += "x = 'padding padding padding padding'\n";
  WriteFile(dir_.File("big.rexx"), big);
  struct Case {
    std::vector<std::string> arguments;
    rlim_t limit;
    std::string err;
  };
  const std::string advice = " (--source-only packs the program without its image)\n";
  const Case cases[] = {
      {{"pack", "--key", "1", "big.rexx"}, 8192,
       "scripack: cannot tokenise 'big.rexx': File too large" + advice},
      {{"pack", "--key", "1", "tool.rexx"}, 512,
       "scripack: cannot tokenise 'tool.rexx': the image cannot be written: File too large" +
           advice},
      {{"pack", "--key", "1", "--tokenize", "tool.rexx"}, 512,
       "scripack: cannot tokenise 'tool.rexx': the image cannot be written: File too large\n"},
      {{"pack", "--key", "1", "--source-only", "--no-compress", "big.rexx"}, 8192,
       "scripack: cannot write 'big': File too large\n"},
  };
  const std::vector<std::string> before = ListDirectory(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProcessResult run = RunInChild([&] {
      rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      Command command = ScripackCommand(c.arguments, dir_.path());
      std::vector<char*> argv;
      for (std::string& a : command.argv) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    });
    EXPECT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ListDirectory(dir_.path()), before);
  }
}

}  // namespace
