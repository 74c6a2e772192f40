#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "container/code_hash.h"
#include "container/rexx_code.h"
#include "platform/program_path.h"
#include "producer/producer.h"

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

}  // namespace

// A plain text search, comments and strings included: a warning too many
// costs less than a program that fails where it needs what was warned of.
bool MentionsWord(const std::string& source, const char* lower_case_word) {
  std::string lower(source.size(), '\0');
  std::transform(source.begin(), source.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(lower_case_word) != std::string::npos;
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
  std::string stub, error;
  if (!BuildStub(options.runtime, &stub, &error)) {
    ReportError("%s", error.c_str());
    return kExitUsage;
  }
  std::string output = options.output.empty() ? DefaultOutputName(options.program) : options.output;
  if (output == options.program || IsSameFile(options.program, output)) {
    ReportError("refusing to overwrite the program '%s' with its packed file: name the output with -o",
                options.program.c_str());
    return kExitUsage;
  }

  for (const std::string& routine : options.routines) {
    if (output == routine || IsSameFile(routine, output)) {
      ReportError("refusing to overwrite the routine '%s' with the packed file: name the output "
                  "with -o", routine.c_str());
      return kExitUsage;
    }
  }
  if (!CheckRoutineNames(options.program, options.routines, &error)) {
    ReportError("%s", error.c_str());
    return kExitUsage;
  }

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
  std::string file = BuildPackedFile(stub, contents, key, stamp);
  if (options.standalone) file = BuildStandaloneFile(runtime, file);
  if (!ReplaceFile(output, file, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  // Shown once, and only for a file that was written: nobody else can tell it.
  if (random_key) {
    std::fprintf(stderr, "scripack: scramble key 0x%08" PRIX32 " (keep it to extract the program)\n",
                 key);
  }
  return 0;
}
