#include "extraction/handle_extract_request.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/error_codes.h"
#include "common/version.h"
#include "extraction/extract_request.h"
#include "platform/os2.h"
#include "platform/temporary_file.h"

namespace {

// Anything but a regular file of that name (a symbolic link, which would write
// wherever it points; a directory; a FIFO, whose open would wait for a reader)
// is refused as if it could not be opened.
bool NameIsFree(const char* name) {
  struct stat info;
  if (lstat(name, &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

enum class WriteOutcome { kWritten, kNotOpened, kNotWritten };

// The code goes into a new file beside the output, which replaces the output
// only once every byte is written: a failed write leaves an earlier file of
// that name as it was, and nothing is written through a hard link to it or
// into a file another user made beforehand.
WriteOutcome WriteCodeFile(const char* name, const uint8_t* code, uint32_t length) {
  TemporaryFile file;
  if (!NameIsFree(name) || !CreateTemporaryBeside(name, 0666, &file)) {
    return WriteOutcome::kNotOpened;
  }
  bool written = WriteTemporary(file, code, length);
  if (!written) DiscardTemporary(&file);
  if (written) written = CommitTemporary(&file, name);
  return written ? WriteOutcome::kWritten : WriteOutcome::kNotWritten;
}

void WriteExtractFile(const uint8_t* body, uint32_t body_length) {
  std::printf("BOOTSTRP: Key correct (generating \"%s\" in current directory)...\n",
              kExtractFileName);
  switch (WriteCodeFile(kExtractFileName, body, body_length)) {
    case WriteOutcome::kWritten:
      std::printf("BOOTSTRP: Data successfully written...\n");
      break;
    case WriteOutcome::kNotOpened:
      std::printf("BOOTSTRP: Could not open \"%s\"...\n", kExtractFileName);
      break;
    case WriteOutcome::kNotWritten:
      std::printf("BOOTSTRP: Error writing data...\n");
      break;
  }
}

// Each bundled routine beside the program, in a file named after it. A name
// that could lead out of the current directory (a forged one) is skipped.
void WriteRoutineFiles(const std::vector<BundledRoutine>& routines) {
  for (const BundledRoutine& routine : routines) {
    std::string name = RoutineExtractFileName(routine.name);
    if (name.empty()) {
      std::printf("BOOTSTRP: Routine name cannot name a file, skipped...\n");
      continue;
    }
    switch (WriteCodeFile(name.c_str(), routine.body, routine.length)) {
      case WriteOutcome::kWritten:
        std::printf("BOOTSTRP: Routine written to \"%s\"...\n", name.c_str());
        break;
      case WriteOutcome::kNotOpened:
        std::printf("BOOTSTRP: Could not open \"%s\"...\n", name.c_str());
        break;
      case WriteOutcome::kNotWritten:
        std::printf("BOOTSTRP: Error writing \"%s\"...\n", name.c_str());
        break;
    }
  }
}

}  // namespace

std::string RoutineExtractFileName(const std::string& name) {
  if (name.empty() || name.find_first_of(std::string("/\0", 2)) != std::string::npos) return "";
  return std::string(kExtractFileName) + "." + name;
}

Verdict HandleExtractRequest(const char* full_path, const uint8_t* body, uint32_t body_length,
                             uint32_t scramble_key, const std::vector<BundledRoutine>& routines) {
  std::string name = ExtractRequestName(full_path);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return {};

  std::printf("BOOTSTRP: Runtime v%s found Extract request in environment (please wait)...\n",
              kRuntimeVersion);
  DosSleep(kExtractPauseMs);

  uint32_t key = ConvertExtractKey(value);
  if (key == scramble_key && key < kExtractKeyCeiling) {
    WriteExtractFile(body, body_length);
    WriteRoutineFiles(routines);
  } else {
    std::printf("BOOTSTRP: You have specified an incorrect (or invalid) key of \"0x%08lX\"...\n",
                static_cast<unsigned long>(key));
    DosSleep(kExtractPauseMs);
  }
  return Refusal(kErrExtractRequest, "Remove environment extraction request to run program");
}
