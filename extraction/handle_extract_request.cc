#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "extraction/extract_request.h"
#include "launcher/launcher.h"
#include "platform/os2.h"

namespace {

// Creates or empties an output file. A symbolic link of that name is never
// followed: the request would otherwise write wherever the link points.
std::FILE* OpenExtractFile(const char* file_name) {
  int fd = open(file_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  // Unbuffered, so that the write's count is what reached the file: a
  // buffered tail that failed only at close would otherwise pass for written.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// Writes a whole code to `file_name`; false when it could not be opened or
// written in full.
bool WriteCode(const char* file_name, const uint8_t* code, uint32_t length, bool* opened) {
  std::FILE* file = OpenExtractFile(file_name);
  *opened = file != nullptr;
  if (file == nullptr) return false;
  // Past a file-size limit the write must come back short (and be reported),
  // not kill the process before it can say so.
  signal(SIGXFSZ, SIG_IGN);
  std::size_t written = std::fwrite(code, 1, length, file);
  std::fclose(file);
  return written == length;
}

void WriteExtractFile(const uint8_t* body, uint32_t body_length) {
  std::printf("BOOTSTRP: Key correct (generating \"%s\" in current directory)...\n",
              kExtractFileName);
  bool opened = false;
  if (WriteCode(kExtractFileName, body, body_length, &opened)) {
    std::printf("BOOTSTRP: Data successfully written...\n");
  } else if (!opened) {
    std::printf("BOOTSTRP: Could not open \"%s\"...\n", kExtractFileName);
  } else {
    std::printf("BOOTSTRP: Error writing data...\n");
  }
}

// Each bundled routine beside the program, in a file named after it. A name
// that could lead out of the current directory (a forged one) is skipped.
void WriteRoutineFiles(const std::vector<BundledRoutine>& routines) {
  for (const BundledRoutine& routine : routines) {
    std::string file_name = RoutineExtractFileName(routine.name);
    if (file_name.empty()) {
      std::printf("BOOTSTRP: Routine name cannot name a file, skipped...\n");
      continue;
    }
    bool opened = false;
    if (WriteCode(file_name.c_str(), routine.body, routine.length, &opened)) {
      std::printf("BOOTSTRP: Routine written to \"%s\"...\n", file_name.c_str());
    } else if (!opened) {
      std::printf("BOOTSTRP: Could not open \"%s\"...\n", file_name.c_str());
    } else {
      std::printf("BOOTSTRP: Error writing \"%s\"...\n", file_name.c_str());
    }
  }
}

}  // namespace

std::string RoutineExtractFileName(const std::string& name) {
  if (name.empty() || name.find_first_of(std::string("/\0", 2)) != std::string::npos) return "";
  return std::string(kExtractFileName) + "." + name;
}

void HandleExtractRequest(const char* full_path, const uint8_t* body, uint32_t body_length,
                          uint32_t scramble_key, const std::vector<BundledRoutine>& routines) {
  std::string name = ExtractRequestName(full_path);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return;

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
  FatalError(kErrExtractRequest, "Remove environment extraction request to run program");
}
