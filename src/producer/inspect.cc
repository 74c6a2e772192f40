/*
 * Describes a packed file on standard output by running the runtime's own load, decode and image
 * checks, printing every result instead of stopping at the first refusal. InspectPackedFile reads
 * the container and its sections, then verifies the body, which also yields the scramble key. It
 * verifies each section with that key and keeps the first failing verdict as the one the runtime
 * would report. CodeChecks turns a verdict into one state per check, and the Print helpers format
 * the extension, the sections, the image identification and a standalone file's runtime. A final
 * refusal goes to standard error after the description, with the failure status.
 */
#include "producer/inspect.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "common/error_codes.h"
#include "common/verdict.h"
#include "container/checksum.h"
#include "container/code_hash.h"
#include "container/decode_rexx_code.h"
#include "container/load_rexx_code.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "execution/image_beside_source.h"
#include "execution/image_identification.h"
#include "extraction/extract_request.h"
#include "platform/program_path.h"
#include "producer/read_program.h"
#include "producer/report_error.h"
#include "producer/standalone.h"

namespace {

// Reads the stamp as seconds since the epoch in UTC, so the text is the same in every time zone; a
// stamp of 0 gives 1970-01-01 00:00:00 UTC.
std::string UtcDate(uint32_t stamp) {
  std::time_t time = static_cast<std::time_t>(stamp);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

// Any form other than kCodeFormSource is named a tokenised image.
const char* CodeFormName(uint32_t code_form) {
  return code_form == kCodeFormSource ? "source text" : "tokenised image";
}

std::string HashText(const RexxCodeHash& hash) {
  char text[33];
  // Each half is printed as 16 zero-padded lowercase hex digits, high first, filling the 32
  // characters; high 1 and low 2 give fifteen zeros, 1, fifteen zeros, 2.
  std::snprintf(text, sizeof text, "%016" PRIx64 "%016" PRIx64, hash.high, hash.low);
  return text;
}

std::string FlagsText(uint8_t flags) {
  std::string text;
  if ((flags & kFlagCompressed) != 0) text += "compressed";
  // Set bits are joined with a comma, so both give "compressed, sections"; no known bit set gives
  // "none".
  if ((flags & kFlagSections) != 0) text += text.empty() ? "sections" : ", sections";
  return text.empty() ? "none" : text;
}

// A code's two checks, each on its own. A refusal other than 1015 means
// neither was compared; after a 1015 the bytes are the decoded ones, so each
// check can be made again to tell which failed.
struct CheckStates {
  const char* checksum;
  const char* hash;
};

CheckStates CodeChecks(const Verdict& decoding, const uint8_t* bytes, uint32_t length,
                       uint32_t checksum, const RexxCodeHash& hash) {
  if (Passed(decoding)) return {"verifies", "verifies"};
  if (decoding.code != kErrCorruption) return {"not checked", "not checked"};
  // Recomputed only after a corruption refusal, against the recorded checksum and hash, so the
  // check that failed can be named on its own.
  bool checksum_ok = RexxCodeChecksum(bytes, length) == RecordedChecksum(checksum);
  bool hash_ok = HashRexxCode(bytes, length) == hash;
  return {checksum_ok ? "verifies" : "does not verify", hash_ok ? "verifies" : "does not verify"};
}

// The marker's lines, and one line per section.
void PrintExtension(const RexxCodeExtension& extension, const CheckStates& body_checks,
                    const std::vector<RexxSection>& sections,
                    const std::vector<Verdict>& section_verdicts) {
  std::printf("extension: version %u\n", static_cast<unsigned>(extension.version));
  std::printf("flags: %s\n", FlagsText(extension.flags).c_str());
  std::printf("Hash: XXH3-128 %s (%s)\n", HashText(extension.hash).c_str(), body_checks.hash);
  // section_verdicts is read in step with sections, so the caller must supply one verdict per
  // section; sections are numbered from 1.
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const RexxSectionEntry& entry = sections[i].entry;
    CheckStates checks = CodeChecks(section_verdicts[i], sections[i].bytes.get(),
                                    sections[i].length, entry.checksum, entry.hash);
    // When both checks agree, a single state is printed; otherwise each is named, e.g. "checksum
    // verifies, hash does not verify".
    bool both = std::string(checks.checksum) == checks.hash;
    std::string state = both ? checks.checksum
                             : std::string("checksum ") + checks.checksum + ", hash " + checks.hash;
    std::printf("section %zu: %s \"%s\", %s, %" PRIu32 " bytes stored, %" PRIu32
                " expanded, %s (%s)\n",
                i + 1, SectionKindName(entry.kind), entry.name.c_str(),
                CodeFormName(entry.code_form), entry.stored_length, entry.expanded_length,
                (entry.flags & kFlagCompressed) != 0 ? "compressed" : "not compressed",
                state.c_str());
  }
}

// A tokenised body's identification, as the runtime's check reads it, and
// whether this machine's interpreter would run it.
void PrintImageIdentification(const uint8_t* body, uint32_t length) {
  ImageIdentification image = IdentifyImage(body, length);
  // The signature and version lines appear only when the body is long enough to hold a signature;
  // a shorter body prints neither.
  bool signature_read = length >= kImageSignatureSize;
  if (signature_read && image.kind == ImageKind::kUnknownSignature) {
    std::printf("image signature: unknown\n");
  } else if (signature_read) {
    const char* signature = reinterpret_cast<const char*>(kImageSignature);
    // The known signature is printed up to its first carriage return or line feed, so it stays on
    // one output line.
    std::printf("image signature: %.*s\n", static_cast<int>(std::strcspn(signature, "\r\n")),
                signature);
    std::printf("image version: %s\n", image.version.empty() ? "none" : image.version.c_str());
  }
  if (image.kind == ImageKind::kUnknownArchitecture) {
    std::printf("image word size: unknown\nimage byte order: unknown\n");
  } else if (image.kind == ImageKind::kIdentified) {
    // word_size counts bytes, so a word size of 8 prints 64-bit.
    std::printf("image word size: %u-bit\n", image.word_size * 8);
    std::printf("image byte order: %s\n",
                image.byte_order == ImageByteOrder::kLittleEndian ? "little-endian"
                                                                   : "big-endian");
    std::printf("image format: %" PRIu64 "\n", image.format);
    std::printf("image size: %" PRIu64 "\n", image.total_size);
  }
  // Whether the image runs is asked even when identification failed, and a refusal's reason text
  // is printed with it.
  ImageComparison comparison = CompareImageWithInterpreter(body, length);
  if (comparison.runs_here) {
    std::printf("image runs here: yes\n");
  } else {
    std::printf("image runs here: no (%s)\n", comparison.text.c_str());
  }
}

// Which of the program's forms the file holds, and which of them runs.
const char* StoredForms(const RexxCodeHeader& header, const std::vector<RexxSection>& sections) {
  // A tokenised main body needs no search for an image beside it.
  if (header.CodeForm != kCodeFormSource) return "tokenised image alone";
  const RexxSection* image = nullptr;
  // The same choice the runtime makes between a source and an image section decides which form is
  // reported as running.
  switch (FindImageBesideSource(header, sections, &image)) {
    case ImageBeside::kNone:
      break;
    case ImageBeside::kOtherSource:
      return "source, and an image made from another source (the source runs alone)";
    case ImageBeside::kRefused:
      return "source, and its tokenised image, which this interpreter would not run "
             "(the source runs alone)";
    case ImageBeside::kRuns:
      return "source and its tokenised image (the image runs, the source gives its lines)";
  }
  return "source alone";
}

// The runtime in front of a standalone file's image: what its note says, its
// size and where the image starts. The image's own offsets count from there.
void PrintStandaloneRuntime(const std::string& file, uint64_t image_offset) {
  std::string bytes, error, why;
  RuntimeIdentity identity;
  // The whole file is read and only the bytes before the image offset are searched for the
  // runtime's note; an unreadable file, an offset past its end or no note gives "unknown", with
  // the offset still shown as the size.
  bool known = ReadRegularFile(file, UINT64_MAX, "to inspect", &bytes, &error) &&
               image_offset <= bytes.size() &&
               ReadRuntimeIdentity(bytes.substr(0, image_offset), &identity, &why);
  std::printf("form: standalone executable\n");
  if (known) {
    std::printf("runtime: scripack %s (settings %s), %" PRIu64 " bytes\n", identity.version.c_str(),
                identity.settings.c_str(), image_offset);
    std::printf("runtime components: %s\n", identity.components.c_str());
  } else {
    std::printf("runtime: unknown, %" PRIu64 " bytes\n", image_offset);
  }
  std::printf("image offset: 0x%" PRIX64 "\n", image_offset);
}

}  // namespace

int InspectPackedFile(const std::string& file) {
  std::error_code ignored;
  // The path is resolved against the current directory; if that cannot be found, the error is
  // ignored and an empty directory string is passed.
  std::string full_path = ResolveProgramPath(
      file, std::filesystem::current_path(ignored).string(), nullptr);

  // The runtime's own checks, so that whatever the runtime refuses is refused
  // here with its numbered line.
  RexxCodeHeader header{};
  BodyBuffer body;
  ContainerPlace place;
  std::vector<RexxSection> sections;
  Verdict loading = ReadRexxCodeAndSections(&header, &body, &sections,
                                            full_path.c_str(), &place);
  // A load refusal prints only the runtime's line, with no description at all.
  if (!Passed(loading)) {
    std::fputs(RefusalLine(loading).c_str(), stderr);
    return kExitFailure;
  }
  uint32_t scramble_key = 0;  // only decoded, never shown
  // Verifying the body also yields the scramble key that the sections are decoded with, so it must
  // come before the section loop.
  Verdict decoding = VerifyRexxCode(header, &body, full_path.c_str(), &scramble_key);
  RexxCodeExtension extension = DecodeRexxCodeExtension(header);
  CheckStates body_checks =
      CodeChecks(decoding, body.data(), body.length, header.Checksum, extension.hash);
  // Kept apart from decoding, which the loop below may overwrite with a section's refusal.
  bool body_decoded = Passed(decoding);
  // Each section on its own, so that every one is shown; the runtime stops at
  // the first refusal, which is the one reported.
  std::vector<Verdict> section_verdicts;
  for (RexxSection& section : sections) {
    section_verdicts.push_back(VerifyRexxSection(scramble_key, &section, full_path.c_str()));
    // decoding keeps the body's verdict if that failed, and otherwise becomes the first failing
    // section's verdict.
    if (Passed(decoding)) decoding = section_verdicts.back();
  }
  // The interpreter check runs only once everything has decoded; otherwise the first refusal
  // stands as the final verdict.
  Verdict running = Passed(decoding)
                        ? CheckImageRunsHere(header, body.data(), body.length, full_path.c_str())
                        : decoding;

  // A zero key in the header means the body was stored unscrambled.
  bool plain = HeaderScrambleKey(header) == 0;
  std::printf("file: %s\n", full_path.c_str());
  // A nonzero image offset marks a standalone file, whose runtime is described before the
  // container fields.
  if (place.image_offset != 0) PrintStandaloneRuntime(full_path, place.image_offset);
  std::printf("e_lfanew: 0x%" PRIX32 "\n", place.new_header_offset);
  std::printf("container offset: 0x%" PRIX32 "\n", place.code_offset);
  std::printf("container length: %" PRIu32 "\n", place.code_length);
  std::printf("HeaderLength: %u\n", static_cast<unsigned>(header.HeaderLength));
  std::printf("StoredLength: %" PRIu32 "\n", static_cast<uint32_t>(header.StoredLength));
  std::printf("ExpandedLength: %" PRIu32 "\n", static_cast<uint32_t>(header.ExpandedLength));
  std::printf("CodeForm: %s\n", CodeFormName(header.CodeForm));
  std::printf("Stamp: %s\n", UtcDate(header.Stamp).c_str());
  std::printf("body: %s\n", plain ? "plain" : "scrambled");
  std::printf("Checksum: 0x%04X (%s)\n", static_cast<unsigned>(HeaderChecksum(header)),
              body_checks.checksum);
  if (extension.marked) PrintExtension(extension, body_checks, sections, section_verdicts);
  // Only a decoded body shows what the image holds.
  if (body_decoded && header.CodeForm != kCodeFormSource) {
    PrintImageIdentification(body.data(), body.length);
  }
  // What runs, once everything verifies: the runtime's own choice.
  if (Passed(decoding)) std::printf("stored: %s\n", StoredForms(header, sections));
  // The extraction request is printed whatever the verdicts were.
  std::printf("extraction request: %s\n", ExtractRequestName(full_path.c_str()).c_str());
  if (Passed(running)) return 0;
  // Standard output is flushed first so that the description comes before the refusal line when
  // both streams reach the same terminal or file.
  std::fflush(stdout);
  std::fputs(RefusalLine(running).c_str(), stderr);
  return kExitFailure;
}
