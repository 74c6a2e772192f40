#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "extraction/extract_request.h"
#include "launcher/fatal_error.h"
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

// The program goes into a new file beside the output, which replaces the
// output only once every byte is written: a failed write leaves an earlier
// BOOTSTRP.OUT as it was, and nothing is written through a hard link to it or
// into a file another user made beforehand.
void WriteExtractFile(const uint8_t* body, uint32_t body_length) {
  std::printf("BOOTSTRP: Key correct (generating \"%s\" in current directory)...\n",
              kExtractFileName);
  TemporaryFile file;
  if (!NameIsFree(kExtractFileName) || !CreateTemporaryBeside(kExtractFileName, 0666, &file)) {
    std::printf("BOOTSTRP: Could not open \"%s\"...\n", kExtractFileName);
    return;
  }
  bool written = WriteTemporary(file, body, body_length);
  if (!written) DiscardTemporary(&file);
  if (written) written = CommitTemporary(&file, kExtractFileName);
  if (written) {
    std::printf("BOOTSTRP: Data successfully written...\n");
  } else {
    std::printf("BOOTSTRP: Error writing data...\n");
  }
}

}  // namespace

void HandleExtractRequest(const char* full_path, const uint8_t* body, uint32_t body_length,
                          uint32_t scramble_key) {
  std::string name = ExtractRequestName(full_path);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return;

  std::printf("BOOTSTRP: Runtime v%s found Extract request in environment (please wait)...\n",
              kRuntimeVersion);
  DosSleep(kExtractPauseMs);

  uint32_t key = ConvertExtractKey(value);
  if (key == scramble_key && key < kExtractKeyCeiling) {
    WriteExtractFile(body, body_length);
  } else {
    std::printf("BOOTSTRP: You have specified an incorrect (or invalid) key of \"0x%08lX\"...\n",
                static_cast<unsigned long>(key));
    DosSleep(kExtractPauseMs);
  }
  FatalError(kErrExtractRequest, "Remove environment extraction request to run program");
}
