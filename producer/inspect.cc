#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "build_config.h"
#include "container/rexx_code.h"
#include "extraction/extract_request.h"
#include "launcher/launcher.h"
#include "platform/program_path.h"
#include "producer/producer.h"

namespace {

std::string UtcDate(uint32_t stamp) {
  std::time_t time = static_cast<std::time_t>(stamp);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// The checksum line's verdict: decoding checks the checksum last, so a
// refusal other than 1015 means it was never compared.
const char* ChecksumState(const Verdict& decoding) {
  if (Passed(decoding)) return "verifies";
  return decoding.code == kErrCorruption ? "does not verify" : "not checked";
}

}  // namespace

int InspectPackedFile(const std::string& file) {
  std::error_code ignored;
  std::string full_path = ResolveProgramPath(
      file, std::filesystem::current_path(ignored).string(), nullptr);

  // The runtime's own checks, so that whatever the runtime refuses is refused
  // here with its numbered line.
  RexxCodeHeader header{};
  uint8_t* body = nullptr;
  uint32_t body_length = 0;
  ContainerPlace place;
  Verdict loading = ReadRexxCode(&header, &body, &body_length, full_path.c_str(), &place);
  if (!Passed(loading)) {
    std::fputs(RefusalLine(loading).c_str(), stderr);
    return kExitFailure;
  }
  uint32_t scramble_key = 0;  // only decoded, never shown
  Verdict decoding = VerifyRexxCode(header, &body, &body_length, full_path.c_str(), &scramble_key);
  std::free(body);

  bool plain = (header.KeyField ^ kKeyConstant) == 0;
  std::printf("file: %s\n", full_path.c_str());
  std::printf("e_lfanew: 0x%" PRIX32 "\n", place.new_header_offset);
  std::printf("container offset: 0x%" PRIX32 "\n", place.code_offset);
  std::printf("container length: %" PRIu32 "\n", place.code_length);
  std::printf("HeaderLength: %u\n", static_cast<unsigned>(header.HeaderLength));
  std::printf("StoredLength: %" PRIu32 "\n", header.StoredLength);
  std::printf("ExpandedLength: %" PRIu32 "\n", header.ExpandedLength);
  std::printf("CodeForm: %s\n",
              header.CodeForm == kCodeFormSource ? "source text" : "tokenised image");
  std::printf("Stamp: %s\n", UtcDate(header.Stamp).c_str());
  std::printf("body: %s\n", plain ? "plain" : "scrambled");
  std::printf("Checksum: 0x%04" PRIX32 " (%s)\n", header.Checksum & 0xFFFFu,
              ChecksumState(decoding));
  std::printf("extraction request: %s\n", ExtractRequestName(full_path.c_str()).c_str());
  if (Passed(decoding)) return 0;
  std::fflush(stdout);
  std::fputs(RefusalLine(decoding).c_str(), stderr);
  return kExitFailure;
}
