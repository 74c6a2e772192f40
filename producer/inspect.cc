#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "container/byte_order.h"
#include "container/exe_headers.h"
#include "container/rexx_code.h"
#include "extraction/extract_request.h"
#include "platform/program_path.h"
#include "producer/producer.h"

namespace {

struct ExeFields {
  uint32_t new_header_offset = 0;
  uint32_t code_offset = 0;
  uint32_t code_length = 0;
};

// The header fields LoadRexxCode follows but does not hand back. Called after
// it has accepted the file, so every read is expected to succeed.
bool ReadExeFields(const std::string& full_path, ExeFields* fields) {
  std::FILE* file = std::fopen(full_path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t mz[kMzHeaderSize], lx[kLxHeaderSize];
  bool ok = std::fread(mz, 1, sizeof mz, file) == sizeof mz;
  if (ok) {
    fields->new_header_offset = LoadLe32(mz + kMzNewHeaderOffset);
    ok = std::fseek(file, static_cast<long>(fields->new_header_offset), SEEK_SET) == 0 &&
         std::fread(lx, 1, sizeof lx, file) == sizeof lx;
  }
  if (ok) {
    fields->code_offset = LoadLe32(lx + kLxDebugInfoOffset);
    fields->code_length = LoadLe32(lx + kLxDebugInfoLength);
  }
  std::fclose(file);
  return ok;
}

std::string UtcDate(uint32_t stamp) {
  std::time_t time = static_cast<std::time_t>(stamp);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// The checksum of the body as the runtime would hand it on. The key is only
// used here, never shown.
bool ChecksumVerifies(const RexxCodeHeader& header, const uint8_t* body, uint32_t length) {
  uint32_t scramble_key = HeaderScrambleKey(header);
  std::vector<uint8_t> decoded(body, body + length);
  if (scramble_key != 0) DescrambleRexxCode(scramble_key, decoded.data(), length);
  return RexxCodeChecksum(decoded.data(), length) == HeaderChecksum(header);
}

}  // namespace

int InspectPackedFile(const std::string& file) {
  std::error_code ignored;
  std::string full_path = ResolveProgramPath(
      file, std::filesystem::current_path(ignored).string(), nullptr);

  // A file the runtime would refuse is refused here by the same code, with the
  // runtime's numbered line and exit status.
  RexxCodeHeader header{};
  uint8_t* body = nullptr;
  uint32_t body_length = 0;
  LoadRexxCode(&header, &body, &body_length, full_path.c_str());

  ExeFields fields;
  if (!ReadExeFields(full_path, &fields)) {
    ReportError("cannot read '%s' again", full_path.c_str());
    std::free(body);
    return kExitFailure;
  }
  bool plain = HeaderScrambleKey(header) == 0;
  std::printf("file: %s\n", full_path.c_str());
  std::printf("e_lfanew: 0x%" PRIX32 "\n", fields.new_header_offset);
  std::printf("container offset: 0x%" PRIX32 "\n", fields.code_offset);
  std::printf("container length: %" PRIu32 "\n", fields.code_length);
  std::printf("HeaderLength: %u\n", static_cast<unsigned>(header.HeaderLength));
  std::printf("StoredLength: %" PRIu32 "\n", header.StoredLength);
  std::printf("ExpandedLength: %" PRIu32 "\n", header.ExpandedLength);
  std::printf("CodeForm: %s\n",
              header.CodeForm == kCodeFormSource ? "source text" : "tokenised image");
  std::printf("Stamp: %s\n", UtcDate(header.Stamp).c_str());
  std::printf("body: %s\n", plain ? "plain" : "scrambled");
  std::printf("Checksum: 0x%04X (%s)\n", static_cast<unsigned>(HeaderChecksum(header)),
              ChecksumVerifies(header, body, body_length) ? "verifies" : "does not verify");
  std::printf("extraction request: %s\n", ExtractRequestName(full_path.c_str()).c_str());
  std::free(body);
  return 0;
}
