#include "producer/pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "container/bundled_routine.h"
#include "container/code_hash.h"
#include "container/rexx_code.h"
#include "platform/names.h"
#include "platform/program_path.h"
#include "producer/builtin_functions.h"
#include "producer/is_packed_file.h"
#include "producer/output_file.h"
#include "producer/packed_file.h"
#include "producer/read_program.h"
#include "producer/report_error.h"
#include "producer/routines.h"
#include "producer/scramble_key.h"
#include "producer/standalone.h"
#include "producer/stub.h"
#include "producer/tokenize_reproducibly.h"

namespace {

// Whether `output` already names the file `program` names, under any name.
bool IsSameFile(const std::string& program, const std::string& output) {
  struct stat program_info, output_info;
  return stat(program.c_str(), &program_info) == 0 && stat(output.c_str(), &output_info) == 0 &&
         program_info.st_dev == output_info.st_dev && program_info.st_ino == output_info.st_ino;
}

// The image of `source`, made as TokenizeReproducibly makes it, its warning
// reported; on failure the error is reported, followed by `advice`.
bool MakeImage(const std::string& file, const std::string& source, std::string* image,
               const char* advice) {
  std::string warning, error;
  if (!TokenizeReproducibly(OwnExecutablePath(), file, source, image, &warning, &error)) {
    ReportError("%s%s", error.c_str(), advice);
    return false;
  }
  if (!warning.empty()) ReportError("warning: %s", warning.c_str());
  if (image->size() > kMaxCodeLength) {
    ReportError("'%s' is too large to pack once tokenised%s", file.c_str(), advice);
    return false;
  }
  return true;
}

// What the file stores of the program: by default the source with its
// tokenised image as a section beside it, recording the hash of the source it
// was made from; with --tokenize the image alone; with --source-only the
// source alone.
bool PrepareCode(const PackOptions& options, PackedContents* contents) {
  std::string source, error;
  if (!ReadProgram(options.program, &source, &error)) {
    ReportError("%s", error.c_str());
    return false;
  }
  WarnOfStandaloneLimits(options, options.program, source);
  if (options.tokenize) {
    if (!TokenizeForPacking(options.program, source, &contents->code)) return false;
    contents->code_form = kCodeFormTokenized;
    return true;
  }
  if (!options.source_only) {
    SectionCode image;
    image.kind = kSectionImage;
    image.code_form = kCodeFormTokenized;
    if (!MakeImage(options.program, source, &image.code,
                   " (--source-only packs the program without its image)")) {
      return false;
    }
    image.origin_hash =
        HashRexxCode(reinterpret_cast<const uint8_t*>(source.data()), source.size());
    contents->sections.push_back(std::move(image));
  }
  contents->code = std::move(source);
  contents->code_form = kCodeFormSource;
  return true;
}

std::string OutputName(const PackOptions& options) {
  return options.output.empty() ? DefaultOutputName(options.program) : options.output;
}

// What the user can do about an output name that would overwrite an input.
std::string OtherOutputAdvice(const PackOptions& options) {
  if (options.output.empty()) return "name the output with -o";
  return "name another output with " + options.output_option;
}

// Refuses an output that would destroy the program, a routine, or (when the
// name was not given) any file that is not a packed one: 0 or the exit status.
int CheckOutputName(const PackOptions& options) {
  const std::string output = OutputName(options);
  if (output == options.program || IsSameFile(options.program, output)) {
    ReportError("refusing to overwrite the program '%s' with its packed file: %s",
                options.program.c_str(), OtherOutputAdvice(options).c_str());
    return kExitUsage;
  }
  for (const std::string& routine : options.routines) {
    if (output == routine || IsSameFile(routine, output)) {
      ReportError("refusing to overwrite the routine '%s' with the packed file: %s",
                  routine.c_str(), OtherOutputAdvice(options).c_str());
      return kExitUsage;
    }
  }
  std::string error;
  if (!CheckRoutineNames(options.program, options.routines, &error)) {
    ReportError("%s", error.c_str());
    return kExitUsage;
  }
  struct stat info;
  if (options.output.empty() && lstat(output.c_str(), &info) == 0 && !IsPackedFile(output)) {
    ReportError("refusing to replace '%s', which is not a packed file: name the output with -o",
                output.c_str());
    return kExitUsage;
  }
  return 0;
}

// A runtime path that leads to no executable file here is most likely a
// mistake, though it may exist where the file is to run.
void WarnOfRuntime(const std::string& runtime) {
  if (runtime.empty()) return;
  struct stat info;
  std::string why;
  if (stat(runtime.c_str(), &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  } else if (access(runtime.c_str(), X_OK) != 0) {
    why = std::strerror(errno);
  }
  if (why.empty()) return;
  ReportError("warning: runtime '%s' is no executable file here (%s): the packed file will not "
              "start unless it exists where it runs",
              runtime.c_str(), why.c_str());
}

// A call finds a built-in function before any external routine.
void WarnOfShadowedRoutines(const std::vector<std::string>& routines) {
  for (const std::string& file : routines) {
    std::string name = RoutineName(file);
    if (!IsBuiltinFunction(name)) continue;
    ReportError("warning: routine '%s' can never be called: '%s' is the name of a built-in "
                "function, which a call finds first",
                file.c_str(), name.c_str());
  }
}

}  // namespace

// A plain text search, comments and strings included: a warning too many
// costs less than a program that fails where it needs what was warned of.
bool MentionsWord(const std::string& source, const char* lower_case_word) {
  return AsciiLowerCase(source).find(lower_case_word) != std::string::npos;
}

void WarnOfStandaloneLimits(const PackOptions& options, const std::string& file,
                            const std::string& source) {
  if (options.standalone && MentionsWord(source, "rxfuncadd")) {
    ReportError("warning: '%s' calls RxFuncAdd, which loads no external function package in a "
                "standalone file: its interpreter is linked statically", file.c_str());
  }
}

bool TokenizeForPacking(const std::string& file, const std::string& source, std::string* image) {
  if (!MakeImage(file, source, image, "")) return false;
  if (MentionsWord(source, "sourceline")) {
    ReportError("warning: '%s' calls sourceline(), which fails once tokenised: the image keeps "
                "no source lines", file.c_str());
  }
  return true;
}

int PackProgram(const PackOptions& options) {
  // Past a file-size limit every write fails (EFBIG) and is reported, the
  // tokenising child's included, instead of SIGXFSZ ending the producer.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string stub, error;
  if (!BuildStub(options.runtime, &stub, &error)) {
    ReportError("%s", error.c_str());
    return kExitUsage;
  }
  int status = CheckOutputName(options);
  if (status != 0) return status;
  const std::string output = OutputName(options);
  OutputTarget target;
  if (!ResolveOutput(output, &target, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  WarnOfRuntime(options.runtime);
  WarnOfShadowedRoutines(options.routines);

  // Found and checked before anything is tokenised or written.
  std::string runtime;
  if (options.standalone && !LoadStandaloneRuntime(options.standalone_runtime, &runtime, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }

  PackedContents contents;
  contents.compress = options.compress;
  if (!PrepareCode(options, &contents)) return kExitFailure;
  std::vector<RoutineCode> routines;
  if (!PrepareRoutines(options, &routines)) return kExitFailure;

  uint32_t stamp = 0;
  if (!PackStamp(std::getenv("SOURCE_DATE_EPOCH"), &stamp, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  uint32_t key = options.key;
  bool random_key = !options.key_given && !options.plain;
  if (options.plain) key = 0;
  if (random_key && !RandomScrambleKey(&key, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }

  for (RoutineCode& routine : routines) {
    contents.sections.push_back(
        {kSectionRoutine, routine.code_form, routine.name, std::move(routine.code), {}});
  }
  // Shown once, and only for a file about to be written: nobody else can tell
  // it, so a key that cannot be shown leaves no file.
  auto show_key = [&](std::string* why) {
    if (!random_key) return true;
    if (std::fprintf(stderr, "scripack: scramble key 0x%08" PRIX32
                             " (keep it to extract the program)\n", key) >= 0 &&
        std::fflush(stderr) == 0) {
      return true;
    }
    *why = std::string("cannot show the scramble key on standard error (") +
           std::strerror(errno) + "): no file is written, since nobody could extract it";
    return false;
  };
  std::string file = BuildPackedFile(stub, contents, key, stamp);
  if (options.standalone) file = BuildStandaloneFile(runtime, file);
  if (!WriteOutput(target, file, show_key, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  return 0;
}
