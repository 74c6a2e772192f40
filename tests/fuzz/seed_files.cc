/*
 * Builds the seed corpus in memory. Each seed pairs a name, ending in "-" and the code the read
 * must end with, with the bytes of a packed image. Valid images are built with a program whose
 * text gives the expected exit status. Damaged ones change a header field, the stored body, the
 * trailer or the serialized bytes of a valid image. The marked-container seeds are appended last.
 */
#include "tests/fuzz/seed_files.h"

#include "container/byte_order.h"
#include "container/exe_headers.h"
#include "container/rexx_extension.h"
#include "tests/execution/image_variants.h"
#include "tests/support/packed_image.h"

namespace {

// The key for the seeds named scrambled; those named plain use 0.
constexpr uint32_t kKey = 0x0BADC0DE;

// The stand-in interpreter answers with the program text, so a program that
// is a number gives that number as its exit status.
PackedImage Valid(const std::string& program, uint32_t key, uint32_t code_form) {
  return MakePackedImage(program, key, code_form);
}

std::string Bytes(const PackedImage& image) { return SerializePackedImage(image); }

// A zeroed image long enough to hold the total-size field plus 32 bytes, carrying the signature
// and the identification for this interpreter's word size, byte order and image format.
std::string IdentifiedImage() {
  std::string image(kImageTotalSizeOffset + 32, '\0');
  image.replace(kImageSignatureOffset, kImageSignatureSize,
                reinterpret_cast<const char*>(kImageSignature), kImageSignatureSize);
  return WithIdentification(image, InterpreterWordSize(), InterpreterByteOrder(),
                            kInterpreterImageFormat);
}

// Marked containers: compressed or not, with a section table, and each kind
// of damage the extension adds. Zeros in front keep the number and let the
// body compress.
void AddMarkedSeeds(std::vector<SeedFile>* seeds) {
  // Three hundred leading zeros still convert to 42.
  const std::string zeros_42 = std::string(300, '0') + "42";
  const std::vector<SectionCode> routine = {
      {kSectionRoutine, kCodeFormSource, "helper", std::string(200, '0') + "9", {}}};
  seeds->push_back({"marked-plain-compressed-42", Bytes(MakeMarkedImage(zeros_42, 0))});
  seeds->push_back({"marked-scrambled-7", Bytes(MakeMarkedImage("7", kKey))});
  PackedImage with_section = MakeMarkedImage(zeros_42, kKey, kCodeFormSource, true, routine);
  seeds->push_back({"marked-section-42", Bytes(with_section)});
  seeds->push_back({"marked-plain-section-42",
                    Bytes(MakeMarkedImage(zeros_42, 0, kCodeFormSource, false, routine))});

  PackedImage image = MakeMarkedImage(zeros_42, kKey);
  // A version above the one read gives 1020.
  image.header.Reserved[kExtensionVersionOffset] = 2;
  seeds->push_back({"marked-newer-version-1020", Bytes(image)});

  image = MakeMarkedImage("12345", 0);
  image.header.Reserved[kExtensionHashOffset + 3] ^= 0x10;
  seeds->push_back({"marked-hash-1015", Bytes(image)});

  image = MakeMarkedImage(zeros_42, 0);
  // One bit in the body's first byte breaks the frame and gives 1016.
  image.stored_body[0] ^= 0x01;
  seeds->push_back({"marked-frame-magic-1016", Bytes(image)});

  image = with_section;
  // One bit in the first table entry after the table header gives 1021, as does a trailer cut by
  // two bytes.
  image.trailer[kSectionTableHeaderSize + 1] ^= 0x01;
  seeds->push_back({"marked-table-entry-1021", Bytes(image)});

  image = with_section;
  image.trailer.resize(image.trailer.size() - 2);
  seeds->push_back({"marked-cut-section-1021", Bytes(image)});

  image = MakeMarkedImage(zeros_42, 0, kCodeFormSource, false, routine);
  image.trailer[image.trailer.size() - 1] ^= 0x01;
  seeds->push_back({"marked-section-byte-1015", Bytes(image)});

  // An intact table that the header does not declare: the marker's flag or
  // the marker itself lost a bit. Bytes that are no table change nothing.
  image = with_section;
  image.header.Reserved[kExtensionFlagsOffset] &= ~kFlagSections;
  seeds->push_back({"marked-undeclared-table-1015", Bytes(image)});
  image = with_section;
  image.header.Reserved[kExtensionMarkerOffset + 1] ^= 0x01;
  seeds->push_back({"unmarked-table-1015", Bytes(image)});
  // An unmarked image given the table of another, with that table's hash broken, still ends with
  // its own 7.
  image = Valid("7", kKey, kCodeFormSource);
  image.trailer = with_section.trailer;
  image.trailer[kTableHashOffset] ^= 0x01;
  seeds->push_back({"unmarked-foreign-trailer-7", Bytes(image)});
}

}  // namespace

std::vector<SeedFile> MakeSeedFiles() {
  std::vector<SeedFile> seeds;
  // Leading blanks and, in the next seed, a sign both still convert to a number.
  seeds.push_back({"scrambled-source-42", Bytes(Valid("  42", kKey, kCodeFormSource))});
  seeds.push_back({"plain-source-7", Bytes(Valid("+7", 0, kCodeFormSource))});
  // A tokenised body must first identify itself as an image this interpreter
  // runs; the stand-in then answers with the image, which is no number.
  seeds.push_back(
      {"scrambled-tokenised-1000", Bytes(Valid(IdentifiedImage(), kKey, kCodeFormTokenized))});
  seeds.push_back({"plain-tokenised-1000", Bytes(Valid(IdentifiedImage(), 0, 0))});
  // A tokenised body that does not identify itself gives 1019.
  seeds.push_back({"unidentified-tokenised-1019", Bytes(Valid("0009", kKey, kCodeFormTokenized))});
  // The 256-byte text fills the result buffer exactly, with no terminator, and still converts to
  // 5.
  seeds.push_back({"full-result-buffer-5",
                   Bytes(Valid(std::string(255, ' ') + "5", kKey, kCodeFormSource))});
  // The 300 bytes exceed the buffer, so the result comes in the interpreter's own storage; it is
  // no number and gives 1000.
  seeds.push_back(
      {"long-result-1000", Bytes(Valid(std::string(300, 'x'), kKey, kCodeFormSource))});
  seeds.push_back({"program-text-1000",
                   Bytes(Valid("say 'hello'; return 0\n", kKey, kCodeFormSource))});

  // The byte-level seeds below edit copies of this valid file.
  std::string valid = Bytes(Valid("1", kKey, kCodeFormSource));
  seeds.push_back({"short-mz-header-1006", valid.substr(0, 40)});
  std::string swapped = valid;
  swapped[0] = 'Z';
  swapped[1] = 'M';
  seeds.push_back({"swapped-mz-signature-1008", swapped});

  // Written into the bytes: the image builder would place the headers there.
  std::string far_header = valid;
  // The new-header offset becomes 0xFFFFFFFF, negative when read as signed, which gives 1004.
  StoreLe32(reinterpret_cast<uint8_t*>(&far_header[kMzNewHeaderOffset]), 0xFFFFFFFF);
  seeds.push_back({"new-header-offset-negative-1004", far_header});

  PackedImage image = Valid("1", kKey, kCodeFormSource);
  image.lx_signature = "LE";
  seeds.push_back({"le-signature-1009", Bytes(image)});

  std::string no_container = valid;
  // The debug-info field is found from a default image's new-header offset; zeroing it leaves no
  // container to find.
  std::size_t field = PackedImage().new_header_offset + kLxDebugInfoOffset;
  StoreLe32(reinterpret_cast<uint8_t*>(&no_container[field]), 0);
  seeds.push_back({"no-container-1010", no_container});

  image = Valid("1", kKey, kCodeFormSource);
  image.header.Magic = 0xC524;
  seeds.push_back({"swapped-magic-1014", Bytes(image)});

  image = Valid("1", kKey, kCodeFormSource);
  image.header.StoredLength = 0;
  seeds.push_back({"empty-body-1003", Bytes(image)});

  image = Valid("12345", kKey, kCodeFormSource);
  // A stored length of almost 4 GiB runs past the file and gives 1011, like the body cut by three
  // bytes below.
  image.header.StoredLength = 0xFFFFFFFF;
  seeds.push_back({"stored-length-4gib-1011", Bytes(image)});

  image = Valid("12345", kKey, kCodeFormSource);
  image.header.ExpandedLength = 0xFFFFFFF0;
  seeds.push_back({"expanded-length-overflow-1016", Bytes(image)});

  image = Valid(std::string(200, '1'), kKey, kCodeFormSource);
  // A 200-byte program declared to expand to 1 byte gives 1016.
  image.header.ExpandedLength = 1;
  seeds.push_back({"expanded-length-too-small-1016", Bytes(image)});

  image = Valid("12345", kKey, kCodeFormSource);
  image.stored_body[2] ^= 0x40;
  seeds.push_back({"flipped-body-byte-1015", Bytes(image)});

  std::string truncated = Bytes(Valid("123456789", kKey, kCodeFormSource));
  truncated.resize(truncated.size() - 3);
  seeds.push_back({"truncated-body-1011", truncated});
  AddMarkedSeeds(&seeds);
  return seeds;
}
