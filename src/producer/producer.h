// The producer, `scripack`: packs a REXX program into a file that runs by
// itself, describes packed files, and prints or makes the binfmt_misc
// registration that lets the kernel start them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/verdict.h"
#include "container/load_rexx_code.h"
#include "container/rexx_code.h"
#include "container/store_code.h"

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A packed file's first line, the shell stub, is kStubLead, the runtime's name
// or absolute path, then kStubTail; its newline must come before e_lfanew.
// `_0=$_` hands the runtime the shell's `$_`
// (kStubPathVariable): ksh93 passes a script found on PATH by its bare name
// as $0 and only `$_` says where it was found. A failed exec leaves its own
// status (127: not found) to `exit`.
constexpr char kStubLead[] = "MZ=${MZ-};_0=$_ exec ";
constexpr char kStubTail[] = " \"$0\" \"$@\";exit\n";
constexpr char kDefaultRuntime[] = "scripack-run";

// The binfmt_misc magic: the lead that every stub scripack has written begins
// with, the first (`MZ=${MZ-};exec `) and the present one alike, so that one
// registration starts files of both. `MZ` alone would capture other systems'
// executables.
constexpr char kBinfmtMagic[] = "MZ=${MZ-};";

// Longest program a container can carry: the runtime sizes its expansion
// buffer at ExpandedLength + kExpansionSlack in 32 bits, and a packed body
// expands to its own length.
constexpr uint32_t kMaxCodeLength = UINT32_MAX - kExpansionSlack;

struct PackOptions {
  std::string program;
  std::vector<std::string> routines;  // files of the external routines it calls
  std::string output;    // empty: the program's name without its REXX ending
  std::string output_option;  // how the output was named: "-o" or "--output"
  bool key_given = false;
  uint32_t key = 0;
  bool plain = false;
  bool tokenize = false;     // the image alone
  bool source_only = false;  // the source alone, without its image beside it
  bool compress = true;
  std::string runtime;   // empty: kDefaultRuntime, found on PATH
  bool standalone = false;         // a native executable: the standalone runtime in front
  std::string standalone_runtime;  // empty: found beside scripack or under its prefix
};

// `scripack relink`: puts a standalone runtime in front of a packed file's
// image.
struct RelinkOptions {
  std::string packed;
  std::string output;   // empty: `packed` itself, replaced
  std::string runtime;  // empty: found as for pack --standalone
};

enum class Action { kPack, kInspect, kRelink, kBinfmt, kHelp, kVersion };

// The binfmt_misc entry that the package installs through binfmt-support, and
// the default name of the one `scripack binfmt --register` writes.
constexpr char kBinfmtName[] = "scripack";

enum class BinfmtAction { kPrint, kRegister, kUnregister, kCheck };

struct BinfmtOptions {
  BinfmtAction action = BinfmtAction::kPrint;
  std::string name = kBinfmtName;
};

struct CommandLine {
  Action action = Action::kHelp;
  PackOptions pack;
  std::string inspect_file;
  RelinkOptions relink;
  BinfmtOptions binfmt;
};

extern const char kUsage[];

// Writes "scripack: ", the message and a newline to standard error.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A standard stream the producer was started without (its descriptor closed)
// gets a descriptor that refuses its use, the root directory read-only
// (reading gives EISDIR, writing EBADF): no file opened later takes its
// number, and what is meant for it fails instead of landing in that file.
void HoldClosedStandardStreams();

// Flushes and closes standard output; false with a one-line `error` when
// anything written to it was lost.
bool CloseStandardOutput(std::string* error);

// Reads the arguments after the command name. On a usage error returns false
// with a one-line `error`.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* error);

// A scramble key given in hexadecimal (an optional 0x, 1 to 8 digits); it must
// be non-zero and below the extraction ceiling, or it could never extract.
bool ParseScrambleKey(const std::string& text, uint32_t* key, std::string* error);

// The stub line for `runtime` (empty: kDefaultRuntime), or false when an
// absolute runtime path cannot be recorded in it.
bool BuildStub(const std::string& runtime, std::string* stub, std::string* error);

// What a packed file carries. A marked container (the default) holds the
// body's hash, is compressed when that is smaller (unless `compress` is
// false) and may carry sections; an unmarked one is the form every runtime
// reads, with nothing behind the body.
struct PackedContents {
  std::string code;
  uint32_t code_form = kCodeFormSource;
  bool marked = true;
  bool compress = true;
  std::vector<SectionCode> sections;  // marked only
};

// The whole packed file: stub and MZ header, LX header, container header, the
// body, scrambled with `scramble_key` unless it is 0, and any sections.
std::string BuildPackedFile(const std::string& stub, const PackedContents& contents,
                            uint32_t scramble_key, uint32_t stamp);

// PROGRAM without a .rexx, .rex, .rx or .cmd ending (any case), or unchanged.
std::string DefaultOutputName(const std::string& program);

// A key from the system's random source, non-zero and below the ceiling.
bool RandomScrambleKey(uint32_t* key, std::string* error);

// The container's Stamp: SOURCE_DATE_EPOCH when `source_date_epoch` is set,
// else the current time.
bool PackStamp(const char* source_date_epoch, uint32_t* stamp, std::string* error);

// Regina's tokenised image of `source`, made in this process; on failure the
// interpreter has printed its own report naming `name`.
bool TokenizeProgram(const std::string& name, const std::string& source, std::string* image);

// The first argument that starts `scripack` as the tokenising child of
// TokenizeReproducibly: it reads a program on standard input and writes its
// image to standard output.
constexpr char kTokenizeChildArgument[] = "--internal-tokenize-child";

// The tokenised image of `source`, the same bytes for the same text whoever
// packs it and from wherever: made by `producer` (this scripack) started
// afresh as the tokenising child. An image the runtime would refuse is
// refused here. On failure the interpreter's report naming `name` is on
// standard error, or `error` says what else failed. `warning` is set when the
// image may differ from run to run.
bool TokenizeReproducibly(const std::string& producer, const std::string& name,
                          const std::string& source, std::string* image, std::string* warning,
                          std::string* error);

// The tokenising child's work: returns its exit status.
int RunTokenizeChild();

// write() and read() until every byte is through or the end is reached,
// retrying after signals; on failure errno tells why.
bool WriteAll(int fd, const std::string& bytes);
bool ReadAll(int fd, std::string* bytes);

// Reads a whole regular file (never waiting to open a FIFO), refusing one of
// more than `max_size` bytes as too large `purpose` ("to pack").
bool ReadRegularFile(const std::string& path, uint64_t max_size, const char* purpose,
                     std::string* bytes, std::string* error);

// Reads a whole program file, refusing one that is empty, not a regular file
// (never waiting to open a FIFO), too large for a container or holding a zero
// byte.
bool ReadProgram(const std::string& path, std::string* text, std::string* error);

// Where the packed file goes.
struct OutputTarget {
  std::string path;         // as given
  std::string file;         // `path`, or the file its symbolic links lead to
  bool write_into = false;  // a character device or a FIFO: written into as it is
};

// Decides where `path` is written, following symbolic links where open(2)
// would (the kernel's protected-symlinks rule included). Refuses, with a
// one-line `error`, a directory, a socket, a block device and a link it may
// not follow.
bool ResolveOutput(const std::string& path, OutputTarget* target, std::string* error);

// Called once every byte is ready, before anything is replaced or written
// into a device; false (with `error` set) abandons the write.
using ConfirmOutput = std::function<bool(std::string* error)>;

// Writes `bytes` to `target`: into a character device or a FIFO as it is (its
// mode and owner untouched), otherwise as a new file beside `target.file`,
// mode 0755 less the umask, renamed over it (a symbolic link that led there
// stays). On failure, and on any signal that ends the process, nothing is
// left behind and an existing file is untouched. A file-size limit makes the
// write fail instead of killing the process.
bool WriteOutput(const OutputTarget& target, const std::string& bytes,
                 const ConfirmOutput& confirm, std::string* error);

// Whether `path` is a file scripack wrote, in any form it writes: a regular
// file with a stub's lead, or a standalone file, whose executable headers lead
// the runtime to a whole container header.
bool IsPackedFile(const std::string& path);

// The image `--tokenize` stores for `file`, with its warnings (an image that
// may differ from run to run, a program that calls sourceline); reports its own
// errors.
bool TokenizeForPacking(const std::string& file, const std::string& source, std::string* image);

// Whether `source` holds `lower_case_word` in any case, anywhere.
bool MentionsWord(const std::string& source, const char* lower_case_word);

// Warns when a program or routine meant for a standalone file calls RxFuncAdd,
// which the statically linked interpreter cannot serve.
void WarnOfStandaloneLimits(const PackOptions& options, const std::string& file,
                            const std::string& source);

// A routine to bundle: the name calls use, and its code in the main
// program's form.
struct RoutineCode {
  std::string file;
  std::string name;
  uint32_t code_form = 0;
  std::string code;
};

// Refuses, with a one-line `error`, two routine files of the same name or one
// named like the main program (names compared as calls find them: without
// case, directory and extension).
bool CheckRoutineNames(const std::string& program, const std::vector<std::string>& routines,
                       std::string* error);

// Whether a call to `name` (any case) finds one of the interpreter's built-in
// functions, which come before every external routine.
bool IsBuiltinFunction(const std::string& name);

// Reads each routine (names already checked) and stores it in the main program's form: its source,
// checked to parse (the interpreter cannot report a routine in memory that does
// not), or its tokenised image. Reports its own errors.
bool PrepareRoutines(const PackOptions& options, std::vector<RoutineCode>* routines);

// `scripack pack`: returns the exit status.
int PackProgram(const PackOptions& options);

// What a standalone runtime says of itself in its note
// (container/runtime_identity.h).
struct RuntimeIdentity {
  std::string version;
  std::string settings;    // the fingerprint of the scramble settings
  std::string components;  // what is linked into it, with their licences
};

// The identity of the standalone runtime `bytes` holds; false with `why` when
// it is not a statically linked x86-64 executable carrying the note.
bool ReadRuntimeIdentity(const std::string& bytes, RuntimeIdentity* identity, std::string* why);

// Where scripack looks for the standalone runtime when none is named: beside
// itself (the build tree), then PREFIX/lib/scripack for PREFIX/bin/scripack.
std::vector<std::string> StandaloneRuntimePlaces();

// Reads the standalone runtime `named`, or the first found in
// StandaloneRuntimePlaces(), refusing with a one-line `error` a file that is
// not a runtime of this build (another version or other scramble settings).
bool LoadStandaloneRuntime(const std::string& named, std::string* runtime, std::string* error);

// A standalone file: `runtime`, then `image` (a packed file of the stub form),
// then the trailer that says where the image starts.
std::string BuildStandaloneFile(const std::string& runtime, const std::string& image);

// Checks `full_path` as the runtime does before running it (container,
// body and sections), and tells where its image lies.
Verdict CheckPackedFile(const char* full_path, ContainerPlace* place);

// `scripack relink`: returns the exit status.
int RelinkPackedFile(const RelinkOptions& options);

// `scripack inspect`: returns the exit status. A tokenised body's description
// includes its identification and whether this interpreter runs it. A file the
// runtime would refuse gets the runtime's own numbered line on standard error
// and status 1, after the description when its container header could be read.
int InspectPackedFile(const std::string& file);

// The line that registers packed files with binfmt_misc as entry `name`,
// naming `runtime`.
bool BinfmtRegistration(const std::string& name, const std::string& runtime, std::string* line,
                        std::string* error);

// Whether `name` can name a binfmt_misc entry; false with a one-line `error`.
bool CheckBinfmtName(const std::string& name, std::string* error);

// `scripack binfmt [--register | --unregister | --check] [--name NAME]`:
// returns the exit status.
int RunBinfmt(const BinfmtOptions& options);

// `scripack binfmt --check`: reports whether a packed file given to execve
// starts scripack-run through entry `name`, and if not why and how to fix it;
// 0 only when it does.
int CheckBinfmt(const std::string& name);
