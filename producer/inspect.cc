/*
 * Reports what a packed file holds by running the runtime's own load, decode and run checks, then
 * printing one field per line. ReadRexxCode finds the container and reads its header and body.
 * VerifyRexxCode decodes the body through the pointer it is given, and CheckImageRunsHere runs
 * only on a decoded body. Only a failed load stops before the report. Any later refusal prints its
 * line on standard error after the report and makes the exit status kExitFailure.
 */
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "container/rexx_code.h"
#include "container/verdict.h"
#include "execution/image_identification.h"
#include "extraction/extract_request.h"
#include "launcher/fatal_error.h"
#include "platform/program_path.h"
#include "producer/producer.h"

namespace {

// Stamp 0, for example, gives "1970-01-01 00:00:00 UTC"; the 23-character result fits the buffer.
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
  // A decompression failure (1016), for example, prints "not checked".
  return decoding.code == kErrCorruption ? "does not verify" : "not checked";
}

// A tokenised body's identification, as the runtime's check reads it, and
// whether this machine's interpreter would run it.
void PrintImageIdentification(const uint8_t* body, uint32_t length) {
  ImageIdentification image = IdentifyImage(body, length);
  // A body shorter than the signature prints no signature lines, whatever kind IdentifyImage
  // returned.
  bool signature_read = length >= kImageSignatureSize;
  if (signature_read && image.kind == ImageKind::kUnknownSignature) {
    std::printf("image signature: unknown\n");
  } else if (signature_read) {
    // The body matched the expected signature, so the constant stands for it, printed up to its
    // first CR or LF.
    const char* signature = reinterpret_cast<const char*>(kImageSignature);
    std::printf("image signature: %.*s\n", static_cast<int>(std::strcspn(signature, "\r\n")),
                signature);
    std::printf("image version: %s\n", image.version.empty() ? "none" : image.version.c_str());
  }
  if (image.kind == ImageKind::kUnknownArchitecture) {
    std::printf("image word size: unknown\nimage byte order: unknown\n");
  } else if (image.kind == ImageKind::kIdentified) {
    std::printf("image word size: %u-bit\n", image.word_size * 8);
    std::printf("image byte order: %s\n",
                image.byte_order == ImageByteOrder::kLittleEndian ? "little-endian"
                                                                   : "big-endian");
    std::printf("image format: %" PRIu64 "\n", image.format);
    std::printf("image size: %" PRIu64 "\n", image.total_size);
  }
  // This is asked apart from identification, so every tokenised body gets a runs-here line, with
  // the interpreter's reason when the answer is no.
  ImageComparison comparison = CompareImageWithInterpreter(body, length);
  if (comparison.runs_here) {
    std::printf("image runs here: yes\n");
  } else {
    std::printf("image runs here: no (%s)\n", comparison.text.c_str());
  }
}

}  // namespace

int InspectPackedFile(const std::string& file) {
  std::error_code ignored;
  // An error from current_path is ignored and leaves an empty base path.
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
  // When decoding failed, running repeats the decoding refusal, so the exit follows the first
  // stage that failed.
  Verdict running = Passed(decoding)
                        ? CheckImageRunsHere(header, body, body_length, full_path.c_str())
                        : decoding;

  // The header's key decides plain or scrambled: zero means the body was stored unscrambled.
  bool plain = HeaderScrambleKey(header) == 0;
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
  std::printf("Checksum: 0x%04X (%s)\n", static_cast<unsigned>(HeaderChecksum(header)),
              ChecksumState(decoding));
  // Only a decoded body shows what the image holds.
  if (Passed(decoding) && header.CodeForm != kCodeFormSource) {
    PrintImageIdentification(body, body_length);
  }
  std::free(body);
  std::printf("extraction request: %s\n", ExtractRequestName(full_path.c_str()).c_str());
  if (Passed(running)) return 0;
  // Flushed first, so the report comes before the refusal line when both streams share one file or
  // terminal.
  std::fflush(stdout);
  std::fputs(RefusalLine(running).c_str(), stderr);
  return kExitFailure;
}
