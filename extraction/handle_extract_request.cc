#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "extraction/extract_request.h"
#include "launcher/fatal_error.h"
#include "platform/os2.h"

namespace {

// Creates or empties the output file. A symbolic link of that name is never
// followed: the request would otherwise write wherever the link points.
std::FILE* OpenExtractFile() {
  int fd = open(kExtractFileName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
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

void WriteExtractFile(const uint8_t* body, uint32_t body_length) {
  std::printf("BOOTSTRP: Key correct (generating \"%s\" in current directory)...\n",
              kExtractFileName);
  std::FILE* file = OpenExtractFile();
  if (file == nullptr) {
    std::printf("BOOTSTRP: Could not open \"%s\"...\n", kExtractFileName);
    return;
  }
  // Past a file-size limit the write must come back short (and be reported),
  // not kill the process before it can say so.
  signal(SIGXFSZ, SIG_IGN);
  std::size_t written = std::fwrite(body, 1, body_length, file);
  std::fclose(file);
  if (written == body_length) {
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
