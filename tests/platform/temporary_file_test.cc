// A file written beside its target and renamed over it once complete: what it
// leaves behind when the write fails or a signal ends the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/temporary_file.h"
#include "tests/support/child_process.h"
#include "tests/support/scripack_command.h"

namespace {

TEST(TemporaryFileTest, ReplacesTheTargetOnlyWhenCommittedWithTheUmaskMode) {
  TempDir dir;
  WriteFile(dir.File("target"), "old\n");
  ProcessResult run = RunInChild([&] {
    umask(022);
    TemporaryFile file;
    if (!CreateTemporaryBeside(dir.File("target"), 0666, &file)) _exit(10);
    if (!WriteTemporary(file, "new\n", 4)) _exit(11);
    if (ReadFile(dir.File("target")) != "old\n") _exit(12);
    if (!CommitTemporary(&file, dir.File("target"))) _exit(13);
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFile(dir.File("target")), "new\n");
  struct stat info;
  ASSERT_EQ(stat(dir.File("target").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(ListDirectory(dir.path()), std::vector<std::string>{"target"});
}

// Any signal whose default action ends the process still ends it by that
// signal, but only after the half-written file is gone; the target stays as
// it was.
TEST(TemporaryFileTest, AnEndingSignalRemovesItAndLeavesTheTarget) {
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    WriteFile(dir.File("target"), "old\n");
    ProcessResult run = RunInChild([&] {
      TemporaryFile file;
      if (!CreateTemporaryBeside(dir.File("target"), 0666, &file)) _exit(10);
      if (!WriteTemporary(file, "half", 4)) _exit(11);
      raise(signal_number);
      _exit(12);
    });
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, signal_number);
    EXPECT_EQ(ListDirectory(dir.path()), std::vector<std::string>{"target"});
    EXPECT_EQ(ReadFile(dir.File("target")), "old\n");
  }
}

// A signal ignored before the file was begun stays ignored, and the file is
// committed.
TEST(TemporaryFileTest, AnIgnoredSignalStaysIgnored) {
  for (int signal_number : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDir dir;
    ProcessResult run = RunInChild([&] {
      signal(signal_number, SIG_IGN);
      TemporaryFile file;
      if (!CreateTemporaryBeside(dir.File("target"), 0666, &file)) _exit(10);
      raise(signal_number);
      if (!WriteTemporary(file, "new\n", 4)) _exit(11);
      if (!CommitTemporary(&file, dir.File("target"))) _exit(12);
    });
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(ReadFile(dir.File("target")), "new\n");
  }
}

TEST(TemporaryFileTest, AFileSizeLimitMakesTheWriteFailInsteadOfKillingTheProcess) {
  TempDir dir;
  ProcessResult run = RunInChild([&] {
    rlimit limit{10, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    TemporaryFile file;
    if (!CreateTemporaryBeside(dir.File("target"), 0666, &file)) _exit(10);
    std::string bytes(100, 'x');
    bool wrote = WriteTemporary(file, bytes.data(), bytes.size());
    int error = errno;
    DiscardTemporary(&file);
    _exit(!wrote && error == EFBIG ? 0 : 11);
  });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

}  // namespace
