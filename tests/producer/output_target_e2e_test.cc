// Where `scripack pack` writes: a character device or a FIFO is written into
// as it is, a symbolic link is followed and the file it names replaced in its
// own directory, a socket, a block device and a directory are refused; a
// default output name replaces nothing but a packed file.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/scripack_command.h"

namespace {

using ::testing::ElementsAre;

constexpr char kProgram[] = "say 'packed'\nreturn 3\n";

class OutputTargetTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_.File("tool.rexx"), kProgram); }

  ProcessResult Pack(const std::string& output, const std::string& program = "tool.rexx") {
    std::vector<std::string> arguments = {"pack", "--key", "1"};
    if (!output.empty()) arguments.insert(arguments.end(), {"-o", output});
    arguments.push_back(program);
    Command command = ScripackCommand(arguments, dir_.path());
    command.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
    return RunProcess(command);
  }

  // The bytes a pack writes, made into a plain file elsewhere.
  std::string PackedBytes() {
    TempDir other;
    WriteFile(other.File("tool.rexx"), kProgram);
    Command command =
        ScripackCommand({"pack", "--key", "1", "-o", "out", "tool.rexx"}, other.path());
    command.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
    EXPECT_EQ(RunProcess(command).exit_code, 0);
    return ReadFile(other.File("out"));
  }

  struct stat Lstat(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(lstat(dir_.File(name).c_str(), &info), 0) << name;
    return info;
  }

  std::string LinkText(const std::string& name) {
    char text[4096];
    ssize_t length = readlink(dir_.File(name).c_str(), text, sizeof text);
    return length < 0 ? "" : std::string(text, static_cast<std::size_t>(length));
  }

  TempDir dir_;
};

// Made in the test's own directory: the machine's /dev/null is never at stake.
TEST_F(OutputTargetTest, ACharacterDeviceIsWrittenIntoKeepingItsModeAndOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
  struct Case {
    const char* name;
    dev_t device;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {"mynull", makedev(1, 3), 0, ""},
      {"myfull", makedev(1, 7), 1, "scripack: cannot write 'myfull': No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(mknod(dir_.File(c.name).c_str(), S_IFCHR | 0600, c.device), 0);
    ASSERT_EQ(chmod(dir_.File(c.name).c_str(), 0662), 0);
    ASSERT_EQ(chown(dir_.File(c.name).c_str(), 4321, 4322), 0);
    ProcessResult run = Pack(c.name);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
    struct stat info = Lstat(c.name);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(info.st_rdev, c.device);
    EXPECT_EQ(info.st_mode & 07777, 0662u);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
  EXPECT_THAT(ListDirectory(dir_.path()), ElementsAre("myfull", "mynull", "tool.rexx"));
}

// A reader gets every byte, the FIFO stays; so does a pipe reached through
// /proc's link to standard output, as -o /dev/stdout reaches it.
TEST_F(OutputTargetTest, AFifoAndAPipeGetTheWholeFile) {
  const std::string expected = PackedBytes();
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0640), 0);
  // The reader is there before the pack; a writer of the test's own keeps
  // the FIFO from reading as ended before the pack has opened it. The file
  // fits the FIFO's buffer.
  int reader = open(dir_.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int keeper = open(dir_.File("fifo").c_str(), O_WRONLY);
  ASSERT_GE(keeper, 0);
  ProcessResult run = Pack("fifo");
  close(keeper);
  std::string received;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(got));
  }
  close(reader);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(received, expected);
  EXPECT_TRUE(S_ISFIFO(Lstat("fifo").st_mode));
  EXPECT_EQ(Lstat("fifo").st_mode & 07777, 0640u);

  ASSERT_EQ(symlink("/proc/self/fd/1", dir_.File("stdout").c_str()), 0);
  ProcessResult piped = Pack("stdout");
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, expected);
  EXPECT_EQ(LinkText("stdout"), "/proc/self/fd/1");
  EXPECT_THAT(ListDirectory(dir_.path()), ElementsAre("fifo", "stdout", "tool.rexx"));
}

// The link stays; the file it names is replaced by a new one (another inode)
// made beside it, in its own directory; a link to a missing file makes it.
TEST_F(OutputTargetTest, ASymbolicLinkIsFollowedAndItsFileReplacedInItsDirectory) {
  const std::string expected = PackedBytes();
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0755), 0);
  WriteFile(dir_.File("sub/target"), "old");
  ASSERT_EQ(symlink("sub/target", dir_.File("lnk").c_str()), 0);
  ASSERT_EQ(symlink("lnk", dir_.File("lnk2").c_str()), 0);  // a chain
  ASSERT_EQ(symlink((dir_.path() + "/sub/new").c_str(), dir_.File("dangling").c_str()), 0);
  for (const char* link : {"lnk", "lnk2", "dangling"}) {
    SCOPED_TRACE(link);
    const ino_t old_inode = Lstat("sub/target").st_ino;
    ProcessResult run = Pack(link);
    if (std::string(link) != "dangling") {
      EXPECT_NE(Lstat("sub/target").st_ino, old_inode);
    }
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode));
  }
  EXPECT_EQ(LinkText("lnk"), "sub/target");
  EXPECT_EQ(LinkText("lnk2"), "lnk");
  EXPECT_EQ(ReadFile(dir_.File("sub/target")), expected);
  EXPECT_EQ(ReadFile(dir_.File("sub/new")), expected);
  EXPECT_THAT(ListDirectory(dir_.path()),
              ElementsAre("dangling", "lnk", "lnk2", "sub", "tool.rexx"));
  EXPECT_THAT(ListDirectory(dir_.File("sub")), ElementsAre("new", "target"));
}

TEST_F(OutputTargetTest, ASocketABlockDeviceADirectoryAndALoopAreRefusedAndLeftAsTheyAre) {
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir_.File("sock");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0755), 0);
  ASSERT_EQ(symlink("adir", dir_.File("to-dir").c_str()), 0);
  ASSERT_EQ(symlink("loop-b", dir_.File("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir_.File("loop-b").c_str()), 0);
  struct Case {
    const char* name;
    std::string err;
  };
  std::vector<Case> cases = {
      {"sock", "scripack: cannot write 'sock': it is a socket\n"},
      {"adir", "scripack: cannot write 'adir': Is a directory\n"},
      {"to-dir", "scripack: cannot write 'to-dir': Is a directory\n"},
      {"loop-a", "scripack: cannot write 'loop-a': Too many levels of symbolic links\n"},
  };
  if (geteuid() == 0) {
    ASSERT_EQ(mknod(dir_.File("blk").c_str(), S_IFBLK | 0600, makedev(7, 200)), 0);
    cases.push_back({"blk", "scripack: cannot write 'blk': it is a block device\n"});
  }
  const std::vector<std::string> before = ListDirectory(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const struct stat old = Lstat(c.name);
    ProcessResult run = Pack(c.name);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
    const struct stat now = Lstat(c.name);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(ListDirectory(dir_.path()), before);
  }
  EXPECT_TRUE(ListDirectory(dir_.File("adir")).empty());
  close(sock);
}

// The kernel's protected-symlinks rule: in a sticky, world-writable directory
// a link is followed only when it belongs to the caller or to the directory's
// owner.
TEST_F(OutputTargetTest, ALinkInASharedStickyDirectoryIsFollowedOnlyAsTheKernelWould) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other owners need root to make";
  struct Case {
    uid_t directory_owner;
    uid_t link_owner;
    bool followed;
  };
  const Case cases[] = {
      {0, 4321, false},     // someone else's link in the caller's shared directory
      {4000, 4321, false},  // someone else's link in a third user's shared directory
      {0, 0, true},         // the caller's own link
      {4321, 4321, true},   // the directory owner's link
  };
  const std::string expected = PackedBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.directory_owner << " " << c.link_owner);
    TempDir scratch;
    const std::string shared = scratch.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(shared.c_str(), c.directory_owner, 0), 0);
    WriteFile(scratch.File("victim"), "victim's");
    ASSERT_EQ(symlink("../victim", (shared + "/lnk").c_str()), 0);
    ASSERT_EQ(lchown((shared + "/lnk").c_str(), c.link_owner, 0), 0);
    Command command = ScripackCommand({"pack", "--key", "1", "-o", shared + "/lnk",
                                       dir_.File("tool.rexx")}, scratch.path());
    command.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
    ProcessResult run = RunProcess(command);
    struct stat info {};
    ASSERT_EQ(lstat((shared + "/lnk").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_THAT(ListDirectory(shared), ElementsAre("lnk"));
    if (c.followed) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(ReadFile(scratch.File("victim")), expected);
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, "scripack: cannot write '" + shared +
                             "/lnk': the symbolic link is in a sticky, world-writable directory "
                             "and belongs neither to you nor to the directory's owner\n");
      EXPECT_EQ(ReadFile(scratch.File("victim")), "victim's");
    }
  }
}

// Without -o only a packed file, of any form scripack writes, is replaced:
// `scripack pack tool.rexx.rexx` must not destroy an unrelated tool.rexx.
TEST_F(OutputTargetTest, TheDefaultNameReplacesOnlyAPackedFile) {
  ASSERT_EQ(Pack("packed").exit_code, 0);
  const std::string packed = ReadFile(dir_.File("packed"));
  const std::string old_form = ReadFile(std::string(OLD_FORM_DIR) + "/scrambled-source");
  std::string not_ours = packed;
  not_ours.replace(2, 8, "\x90\x00\x03\x00\x00\x00\x04\x00", 8);  // MZ, but no stub
  struct Case {
    const char* name;
    std::string existing;  // "": made below
    bool replaced;
  };
  const Case cases[] = {
      {"packed", packed, true},
      {"old-form", old_form, true},
      {"cut-in-body", packed.substr(0, packed.size() - 10), true},
      {"text", "precious\n", false},
      {"empty", "", false},
      {"not-ours", not_ours, false},
      {"cut-in-header", packed.substr(0, 0xE0 + 20), false},
      {"link-to-packed", "", true},
      {"dangling", "", false},
      {"fifo", "", false},
      {"adir", "", false},
  };
  ASSERT_EQ(symlink("packed-target", dir_.File("link-to-packed").c_str()), 0);
  WriteFile(dir_.File("packed-target"), packed);
  ASSERT_EQ(symlink("nowhere", dir_.File("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0644), 0);  // never waited for
  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = std::string(c.name) + ".rexx";
    WriteFile(dir_.File(program), kProgram);
    if (!c.existing.empty() || std::string(c.name) == "empty") {
      WriteFile(dir_.File(c.name), c.existing);
    }
    const std::vector<std::string> before = ListDirectory(dir_.path());
    ProcessResult run = Pack("", program);
    EXPECT_EQ(ListDirectory(dir_.path()), before);
    if (c.replaced) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(DecodePackedFile(dir_.File(c.name)).body, kProgram);
    } else {
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(run.err, std::string("scripack: refusing to replace '") + c.name +
                             "', which is not a packed file: name the output with -o\n");
    }
  }
  EXPECT_EQ(ReadFile(dir_.File("text")), "precious\n");
  EXPECT_EQ(ReadFile(dir_.File("not-ours")), not_ours);
  EXPECT_TRUE(S_ISLNK(Lstat("link-to-packed").st_mode));
  EXPECT_TRUE(S_ISFIFO(Lstat("fifo").st_mode));
  // With -o the user has chosen: any regular file is replaced.
  ASSERT_EQ(Pack("text", "text.rexx").exit_code, 0);
  EXPECT_EQ(DecodePackedFile(dir_.File("text")).body, kProgram);
}

}  // namespace
