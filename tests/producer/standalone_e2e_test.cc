// Standalone files as a user meets them: a native executable that runs where
// nothing of ours is installed, refuses cleanly when damaged, and is made,
// described and relinked by the producer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "common/version.h"
#include "container/standalone_trailer.h"
#include "platform/program_path.h"
#include "tests/support/scripack_command.h"

namespace {

// A full refusal line adds the file's path, ')', a bell and a newline to this, and the exit status
// is 1022 & 0xFF, that is 254.
const std::string kNoImage = "SCRIPACK(1022): Can't find rexx code behind the runtime (";

// SCRIPACK_STANDALONE_PATH is empty when this build made no standalone runtime.
bool RuntimeBuilt() { return std::string(SCRIPACK_STANDALONE_PATH).size() > 0; }

// Used as the first statement of each test that needs the runtime, so such a test ends skipped
// rather than failed.
#define SKIP_WITHOUT_RUNTIME()                                                                   \
  if (!RuntimeBuilt()) GTEST_SKIP() << "this build has no standalone runtime (it cannot link " \
                                       "statically)"

class StandaloneTest : public ::testing::Test {
 protected:
  // The directory as the runtime names it: links in $TMPDIR resolved.
  std::string Path(const std::string& name) {
    // Names built here must equal the name the runtime reports for the file, as parse source shows
    // in the runs below.
    return ResolveProgramPath(dir_.path(), "/", nullptr) + "/" + name;
  }

  // Writes `name`.rexx and packs it with `options`; returns the packed file.
  std::string Pack(const std::string& name, const std::string& text,
                   std::vector<std::string> options = {"--key", "5EED"}) {
    // Writes the source, packs it with --standalone and the options, and expects success; the
    // output takes the source's name without .rexx, and a failed pack is reported while the path
    // is still returned.
    WriteFile(dir_.File(name + ".rexx"), text);
    std::vector<std::string> pack = {"pack", "--standalone"};
    pack.insert(pack.end(), options.begin(), options.end());
    pack.push_back(name + ".rexx");
    ProcessResult packed = RunScripack(pack, dir_.path());
    EXPECT_EQ(packed.exit_code, 0) << packed.err;
    return Path(name);
  }

  // Runs argv in the test directory with input fed to standard input.
  ProcessResult Run(std::vector<std::string> argv, const std::string& input = "") {
    Command command(std::move(argv));
    command.working_directory = dir_.path();
    command.input = input;
    return RunProcess(command);
  }

  TempDir dir_;
};

// A root holding nothing but what a test copies into it, entered by chroot
// where the tests run as root, else through an unprivileged user namespace.
class Root {
 public:
  // Empty when neither way is open here; then `why` says so.
  static std::vector<std::string> EnterCommand(const std::string& root, std::string* why) {
    // chroot needs root; otherwise unshare -r is first tried with a trivial command to learn
    // whether a user namespace can be made here.
    if (geteuid() == 0) return {"chroot", root};
    if (RunProcess(Command({"unshare", "-r", "true"})).exit_code == 0) {
      return {"unshare", "-r", "--root=" + root};
    }
    *why = "neither chroot (not root) nor an unprivileged user namespace is possible here";
    return {};
  }
};

// The files `program` needs to start, as the dynamic loader lists them.
std::vector<std::string> SharedLibraries(const std::string& program) {
  // Keeps every word of ldd's output that starts with '/', such as the resolved library paths;
  // entries listed without a path are dropped.
  ProcessResult ldd = RunProcess(Command({"ldd", program}));
  std::vector<std::string> libraries;
  std::istringstream lines(ldd.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word[0] == '/') libraries.push_back(word);
    }
  }
  return libraries;
}

void CopyInto(const std::string& root, const std::string& file, const std::string& as) {
  // Makes the parent directories under root first; copy_file with default options throws if the
  // target already exists.
  std::filesystem::create_directories(std::filesystem::path(root + as).parent_path());
  std::filesystem::copy_file(file, root + as);
}

// What a program sees of its start, its input and its routines, and what it
// returns: the whole contract of running, checked in an empty root.
const char kProgram[] =
    "parse arg words\n"
    "parse source system how name\n"
    "say 'args:' words '| how:' how '| name:' name\n"
    "say 'read:' linein()\n"
    "say 'read:' linein()\n"
    "say 'twice:' twice(21)\n"
    "return words(words) + 40\n";
// Packed as twice.rexx, it doubles its argument, so twice(21) in kProgram gives 42.
const char kRoutine[] = "return arg(1) * 2\n";

TEST_F(StandaloneTest, RunsWithArgumentsInputAndRoutinesInARootHoldingNothingButTheFile) {
  SKIP_WITHOUT_RUNTIME();
  WriteFile(dir_.File("prog.rexx"), kProgram);
  WriteFile(dir_.File("twice.rexx"), kRoutine);
  // The same program and routine, in each stored form, must behave alike.
  for (const char* form : {"--source-only", "--tokenize", "--no-compress"}) {
    SCOPED_TRACE(form);
    ProcessResult packed = RunScripack(
        {"pack", "--standalone", "--key", "5EED", form, "prog.rexx", "twice.rexx"}, dir_.path());
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    TempDir root;
    // Only the packed file goes into the empty root, under /prog.
    CopyInto(root.path(), dir_.File("prog"), "/prog");
    std::string why;
    std::vector<std::string> argv = Root::EnterCommand(root.path(), &why);
    if (argv.empty()) GTEST_SKIP() << why;
    // --help and --version follow the program and must reach it as arguments rather than be taken
    // by the runtime; "a  b" keeps its two spaces.
    argv.insert(argv.end(), {"/prog", "--help", "a  b", "--version"});
    ProcessResult run = Run(argv, "first\nsecond\n");
    EXPECT_EQ(run.out,
              "args: --help a  b --version | how: COMMAND | name: /prog\n"
              "read: first\nread: second\ntwice: 42\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exited);
    // The arguments hold four words, --help, a, b and --version, so the program returns 4 + 40 =
    // 44.
    EXPECT_EQ(run.exit_code, 44);
  }
}

TEST_F(StandaloneTest, ReportsErrorsAndRunsHostCommandsWhereAShellIsBesideIt) {
  SKIP_WITHOUT_RUNTIME();
  Pack("prog", "say 'before'\n'echo from the shell; exit 3'\nsay 'rc' rc\nx = 1 + 'abc'\nreturn 0\n");
  TempDir root;
  CopyInto(root.path(), dir_.File("prog"), "/prog");
  // /bin/sh may be a link, so its real file is copied to /bin/sh in the root along with every
  // library ldd names, each at its own path.
  std::string shell = std::filesystem::canonical("/bin/sh").string();
  CopyInto(root.path(), shell, "/bin/sh");
  for (const std::string& library : SharedLibraries(shell)) {
    CopyInto(root.path(), library, library);
  }
  std::string why;
  std::vector<std::string> argv = Root::EnterCommand(root.path(), &why);
  if (argv.empty()) GTEST_SKIP() << why;
  argv.push_back("/prog");
  ProcessResult run = Run(argv);
  EXPECT_EQ(run.out, "before\nfrom the shell\nrc 3\n");
  EXPECT_EQ(run.err,
            "     2 *-* 'echo from the shell; exit 3'\n"
            "       +++ RC=3 +++\n"
            "     4 +++ x = 1 + 'abc'\n"
            "Error 41 running \"/prog\", line 4: Bad arithmetic conversion\n");
  // The error ends the program with status 1012 & 0xFF, that is 244.
  EXPECT_EQ(run.exit_code, 1012 & 0xFF);
}

// Every way a standalone file can lose or garble the end that leads to its
// image: each ends with the one numbered line, never a signal or another
// program's behaviour.
TEST_F(StandaloneTest, ADamagedTrailerACutFileAppendedBytesOrStripAreRefused) {
  SKIP_WITHOUT_RUNTIME();
  std::string path = Pack("prog", "say 'ran'\nreturn 5\n");
  const std::string file = ReadFile(path);
  struct Damage {
    std::string what;
    std::string bytes;
  };
  std::vector<Damage> damages;
  // Flips one bit in each trailer byte in turn, making one damaged copy per byte.
  for (std::size_t i = 0; i < kTrailerSize; ++i) {
    std::string bytes = file;
    bytes[bytes.size() - kTrailerSize + i] ^= 0x10;
    damages.push_back({"trailer byte " + std::to_string(i), bytes});
  }
  damages.push_back({"last byte cut", file.substr(0, file.size() - 1)});
  damages.push_back({"trailer cut", file.substr(0, file.size() - kTrailerSize)});
  // Cutting 100 bytes removes the trailer and the end of the image with it.
  damages.push_back({"cut inside the image", file.substr(0, file.size() - 100)});
  damages.push_back({"bytes appended", file + "signature\n"});
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // Each damaged copy is written over the file, executable, and must give the same numbered line
    // and no output.
    WriteFile(path, damage.bytes, 0755);
    ProcessResult run = Run({path});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, kNoImage + path + ")\a\n");
    EXPECT_EQ(run.exit_code, 1022 & 0xFF);
  }

  // The intact file is restored first, so only strip's changes are tested.
  WriteFile(path, file, 0755);
  ProcessResult strip = Run({"strip", path});
  ASSERT_EQ(strip.exit_code, 0) << strip.err;
  ProcessResult run = Run({path});
  EXPECT_EQ(run.err, kNoImage + path + ")\a\n");
  EXPECT_EQ(run.exit_code, 1022 & 0xFF);

  // The image is checked as in every packed file.
  std::string body_flipped = file;
  // Ten bytes before the trailer lies inside the image; the trailer stays intact, so the runtime
  // finds the image and its check reports corruption, status 1015 & 0xFF, that is 247.
  body_flipped[file.size() - kTrailerSize - 10] ^= 0x01;
  WriteFile(path, body_flipped, 0755);
  run = Run({path});
  EXPECT_EQ(run.err, "SCRIPACK(1015): Runtime Corruption Detected\a\n");
  EXPECT_EQ(run.exit_code, 1015 & 0xFF);
}

TEST_F(StandaloneTest, IsTheRuntimeThenTheStubFormFileThenTheTrailer) {
  SKIP_WITHOUT_RUNTIME();
  WriteFile(dir_.File("prog.rexx"), kProgram);
  WriteFile(dir_.File("twice.rexx"), kRoutine);
  Command pack = ScripackCommand({"pack", "--key", "5EED", "-o", "stub", "prog.rexx", "twice.rexx"},
                                 dir_.path());
  // A fixed stamp makes the stub-form file and the containers packed later byte-identical.
  pack.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
  ASSERT_EQ(RunProcess(pack).exit_code, 0);
  // argv[0] is the scripack program and argv[1] is "pack", so --standalone goes in right after it.
  pack.argv.insert(pack.argv.begin() + 2, "--standalone");
  // Three from the end is the -o value: "-o", "stub", "prog.rexx", "twice.rexx".
  pack.argv[pack.argv.size() - 3] = "one";
  ASSERT_EQ(RunProcess(pack).exit_code, 0);
  pack.argv[pack.argv.size() - 3] = "two";
  ASSERT_EQ(RunProcess(pack).exit_code, 0);

  std::string runtime = ReadFile(SCRIPACK_STANDALONE_PATH), stub = ReadFile(dir_.File("stub"));
  uint8_t trailer[kTrailerSize];
  // The trailer records the runtime's size and the stub-form file's size, which together locate
  // the image.
  EncodeStandaloneTrailer({runtime.size(), stub.size()}, trailer);
  std::string expected = runtime + stub + std::string(reinterpret_cast<char*>(trailer), kTrailerSize);
  EXPECT_TRUE(ReadFile(dir_.File("one")) == expected);
  EXPECT_TRUE(ReadFile(dir_.File("two")) == expected) << "packing twice gave other bytes";
  struct stat info;
  ASSERT_EQ(stat(dir_.File("one").c_str(), &info), 0);
  // All three execute bits must be set.
  EXPECT_EQ(info.st_mode & 0111, 0111u);

  // scripack-run runs it as it runs the stub form.
  ProcessResult run = Run({SCRIPACK_RUN_PATH, dir_.File("one"), "x"});
  // One argument gives 1 + 40 = 41; empty standard input makes both linein calls return empty.
  EXPECT_EQ(run.out, "args: x | how: COMMAND | name: " + Path("one") +
                         "\nread: \nread: \ntwice: 42\n");
  EXPECT_EQ(run.exit_code, 41);
}

TEST_F(StandaloneTest, InspectShowsTheRuntimeItsComponentsAndWhereTheImageStarts) {
  SKIP_WITHOUT_RUNTIME();
  std::string path = Pack("prog", "return 0\n", {"--key", "5EED", "--source-only"});
  ProcessResult inspect = RunScripack({"inspect", "prog"}, dir_.path());
  ASSERT_EQ(inspect.exit_code, 0) << inspect.err;
  // The image starts right after the runtime, so the offset shown is the runtime's size in hex,
  // and e_lfanew stays 0x40 as in the stub form.
  std::size_t size = ReadFile(SCRIPACK_STANDALONE_PATH).size();
  char offset[32];
  std::snprintf(offset, sizeof offset, "0x%zX", size);
  std::string head = "file: " + path + "\nform: standalone executable\nruntime: scripack " +
                     kScripackVersion + " (settings " + kSettingsFingerprint + "), " +
                     std::to_string(size) + " bytes\nruntime components: scripack " +
                     kScripackVersion + " (MIT); Regina REXX ";
  EXPECT_EQ(inspect.out.substr(0, head.size()), head);
  // Each component's name or licence must appear somewhere in the listing after the head.
  for (const char* part : {" (LGPL-2.0-or-later); GNU C Library ", " (LGPL-2.1-or-later); ",
                           "; zstd ", "; xxHash "}) {
    EXPECT_NE(inspect.out.find(part), std::string::npos) << part;
  }
  EXPECT_NE(inspect.out.find(std::string("\nimage offset: ") + offset + "\ne_lfanew: 0x40\n"),
            std::string::npos)
      << inspect.out;
  EXPECT_NE(inspect.out.find("\nstored: source alone\n"), std::string::npos);
}

TEST_F(StandaloneTest, RelinkPutsTheRuntimeUnderAPackedFileOfEitherForm) {
  SKIP_WITHOUT_RUNTIME();
  WriteFile(dir_.File("prog.rexx"), "say 'ran' arg(1)\nreturn 3\n");
  ASSERT_EQ(RunScripack({"pack", "--key", "5EED", "prog.rexx"}, dir_.path()).exit_code, 0);
  std::string stub = ReadFile(dir_.File("prog"));
  // Relink puts the runtime before the stub-form file, which follows it unchanged.
  ProcessResult relink = RunScripack({"relink", "-o", "alone", "prog"}, dir_.path());
  ASSERT_EQ(relink.exit_code, 0) << relink.err;
  EXPECT_EQ(relink.out + relink.err, "");
  std::string standalone = ReadFile(dir_.File("alone"));
  std::string runtime = ReadFile(SCRIPACK_STANDALONE_PATH);
  EXPECT_TRUE(standalone.compare(0, runtime.size(), runtime) == 0);
  EXPECT_TRUE(standalone.compare(runtime.size(), stub.size(), stub) == 0);
  ProcessResult run = Run({dir_.File("alone"), "alone"});
  EXPECT_EQ(run.out, "ran alone\n");
  EXPECT_EQ(run.exit_code, 3);

  // In place, with the runtime named: the same bytes again.
  relink = RunScripack({"relink", "--standalone-runtime", SCRIPACK_STANDALONE_PATH, "alone"},
                       dir_.path());
  ASSERT_EQ(relink.exit_code, 0) << relink.err;
  // Relinking the standalone file in place, with the runtime named, must reproduce its bytes
  // exactly.
  EXPECT_TRUE(ReadFile(dir_.File("alone")) == standalone);

  // A damaged file is not handed on.
  stub[stub.size() - 1] ^= 0x01;
  // The stub-form file with its last byte flipped fails the container check, so relink reports the
  // corruption, exits 1 and writes no output.
  WriteFile(dir_.File("prog"), stub, 0755);
  relink = RunScripack({"relink", "-o", "damaged", "prog"}, dir_.path());
  EXPECT_EQ(relink.err,
            "scripack: cannot relink 'prog': SCRIPACK(1015): Runtime Corruption Detected\n");
  EXPECT_EQ(relink.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("damaged")));
}

TEST_F(StandaloneTest, ARuntimeOfAnotherKindOrBuildIsRefusedBeforeAnythingIsWritten) {
  SKIP_WITHOUT_RUNTIME();
  WriteFile(dir_.File("prog.rexx"), "return 0\n");
  std::string runtime = ReadFile(SCRIPACK_STANDALONE_PATH);
  std::string other_version = runtime;
  // The version and settings fingerprint sit NUL-terminated, one after the other, in the runtime's
  // bytes; changing the version's first character to '9' yields a runtime claiming another
  // version.
  std::string version = std::string(kScripackVersion) + '\0' + kSettingsFingerprint + '\0';
  std::size_t at = other_version.find(version);
  ASSERT_NE(at, std::string::npos);
  other_version[at] = '9';
  WriteFile(dir_.File("old-runtime"), other_version, 0755);
  WriteFile(dir_.File("text"), "not a runtime\n");
  WriteFile(dir_.File("packed"), "");
  // A standalone file, which already has a packed program appended, is offered as the runtime
  // below.
  ASSERT_EQ(RunScripack({"pack", "--standalone", "--key", "1", "-o", "packed", "prog.rexx"},
                        dir_.path()).exit_code, 0);

  std::string own = std::string("scripack ") + kScripackVersion + " (settings " +
                    kSettingsFingerprint + ")";
  struct Case {
    std::string runtime;
    std::string error;
  };
  const Case cases[] = {
      {"text", "scripack: 'text' is not a standalone runtime: not an x86-64 ELF executable\n"},
      {SCRIPACK_RUN_PATH, std::string("scripack: '") + SCRIPACK_RUN_PATH +
                              "' is not a standalone runtime: it needs a program interpreter "
                              "(it is not linked statically)\n"},
      {"packed", "scripack: 'packed' is not a standalone runtime: a packed program is already "
                 "appended to it\n"},
      {"old-runtime", "scripack: 'old-runtime' is the standalone runtime of scripack 9" +
                          std::string(kScripackVersion).substr(1) + " (settings " +
                          kSettingsFingerprint + "), not of this " + own + "\n"},
      {"missing", "scripack: cannot read 'missing': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime);
    // Both pack and relink must refuse each runtime with the same message, exit 1 and leave no
    // output file.
    for (std::vector<std::string> command :
         {std::vector<std::string>{"pack", "--standalone", "--key", "1", "-o", "out",
                                   "--standalone-runtime", c.runtime, "prog.rexx"},
          std::vector<std::string>{"relink", "-o", "out", "--standalone-runtime", c.runtime,
                                   "packed"}}) {
      ProcessResult run = RunScripack(command, dir_.path());
      EXPECT_EQ(run.err, c.error);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_FALSE(std::filesystem::exists(dir_.File("out")));
    }
  }
}

TEST_F(StandaloneTest, TheRuntimeIsFoundBesideScripackOrUnderItsPrefix) {
  SKIP_WITHOUT_RUNTIME();
  WriteFile(dir_.File("prog.rexx"), "return 0\n");
  // A prefix holding only a copy of scripack, at prefix/bin/scripack, so the search finds no
  // runtime.
  std::string prefix = Path("prefix");
  CopyInto(prefix, SCRIPACK_PATH, "/bin/scripack");
  // The copy is made executable so that it can be run.
  chmod((prefix + "/bin/scripack").c_str(), 0755);
  Command pack({prefix + "/bin/scripack", "pack", "--standalone", "--key", "1", "prog.rexx"});
  pack.working_directory = dir_.path();
  ProcessResult run = RunProcess(pack);
  // Both places searched under the prefix are named in the message, and nothing is written.
  EXPECT_EQ(run.err, "scripack: no standalone runtime found (looked for " + prefix +
                         "/bin/scripack-run-standalone and " + prefix +
                         "/lib/scripack/scripack-run-standalone); name one with "
                         "--standalone-runtime\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("prog")));

  // A runtime under the prefix's lib/scripack is then found and the pack succeeds.
  CopyInto(prefix, SCRIPACK_STANDALONE_PATH, "/lib/scripack/scripack-run-standalone");
  run = RunProcess(pack);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Run({dir_.File("prog")}).exit_code, 0);
}

// Packing again replaces a standalone file of the same name, as it does a
// file of the stub form; any other executable there is kept.
TEST_F(StandaloneTest, TheDefaultOutputReplacesOnlyAPackedFile) {
  SKIP_WITHOUT_RUNTIME();
  Pack("prog", "say 'first'\nreturn 0\n");
  // The second pack replaces the first standalone file in place.
  Pack("prog", "say 'second'\nreturn 0\n");
  EXPECT_EQ(Run({dir_.File("prog")}).out, "second\n");

  // A plain executable at the default output name is not a packed file, so pack refuses with
  // status 2 and leaves it unchanged.
  WriteFile(dir_.File("prog"), ReadFile(SCRIPACK_STANDALONE_PATH), 0755);
  ProcessResult run = RunScripack({"pack", "--standalone", "prog.rexx"}, dir_.path());
  EXPECT_EQ(run.err, "scripack: refusing to replace 'prog', which is not a packed file: name the "
                     "output with -o\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(ReadFile(dir_.File("prog")) == ReadFile(SCRIPACK_STANDALONE_PATH));
}

// The key holder's request, made to the file itself by the name of its own
// full path: the program and its routine are written out, never run.
TEST_F(StandaloneTest, TheKeyHolderGetsTheProgramAndItsRoutinesBack) {
  SKIP_WITHOUT_RUNTIME();
  WriteFile(dir_.File("prog.rexx"), kProgram);
  WriteFile(dir_.File("twice.rexx"), kRoutine);
  ASSERT_EQ(RunScripack({"pack", "--standalone", "--key", "1A2B3C4D", "prog.rexx", "twice.rexx"},
                        dir_.path()).exit_code, 0);
  // The variable's name is the file's full path, links resolved and letters upper-cased, and its
  // value is the key; env sets it for this one run.
  Command command{{"sh", "-c", "env \"$(readlink -f ./prog | tr a-z A-Z)=1A2B3C4D\" ./prog"}};
  command.working_directory = dir_.path();
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.out,
            "BOOTSTRP: Runtime v99.283 found Extract request in environment (please wait)...\n"
            "BOOTSTRP: Key correct (generating \"BOOTSTRP.OUT\" in current directory)...\n"
            "BOOTSTRP: Data successfully written...\n"
            "BOOTSTRP: Routine written to \"BOOTSTRP.OUT.twice\"...\n");
  // After writing the program and routine the runtime stops with status 1018 & 0xFF, that is 250.
  EXPECT_EQ(run.err, "SCRIPACK(1018): Remove environment extraction request to run program\a\n");
  EXPECT_EQ(run.exit_code, 1018 & 0xFF);
  // The files written hold the original sources byte for byte.
  EXPECT_EQ(ReadFile(dir_.File("BOOTSTRP.OUT")), kProgram);
  EXPECT_EQ(ReadFile(dir_.File("BOOTSTRP.OUT.twice")), kRoutine);
}

TEST_F(StandaloneTest, PackRefusesOptionsThatMeanNothingHereAndWarnsOfRxFuncAdd) {
  WriteFile(dir_.File("prog.rexx"), "call RxFuncAdd 'SysLoadFuncs', 'regutil', 'SysLoadFuncs'\n"
                                    "return 0\n");
  // These option clashes are refused before any runtime is sought, so this part runs even when no
  // runtime was built.
  ProcessResult run = RunScripack(
      {"pack", "--standalone", "--runtime", "/usr/bin/scripack-run", "prog.rexx"}, dir_.path());
  EXPECT_EQ(run.err, "scripack: --runtime and --standalone cannot be used together: a standalone "
                     "file starts no runtime of its own (see scripack --help)\n");
  EXPECT_EQ(run.exit_code, 2);
  run = RunScripack({"pack", "--standalone-runtime", "x", "prog.rexx"}, dir_.path());
  EXPECT_EQ(run.err, "scripack: --standalone-runtime needs --standalone (see scripack --help)\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("prog")));

  // The warning needs a pack that succeeds, which needs the runtime.
  if (!RuntimeBuilt()) return;
  run = RunScripack({"pack", "--standalone", "--key", "1", "prog.rexx"}, dir_.path());
  EXPECT_EQ(run.err, "scripack: warning: 'prog.rexx' calls RxFuncAdd, which loads no external "
                     "function package in a standalone file: its interpreter is linked "
                     "statically\n");
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
