// Standalone files: the standalone runtime, byte for byte, with a packed
// image and its trailer behind it. The runtime is found beside scripack or
// under its installation prefix, and is checked to be a runtime of this very
// build before anything is written.
#include "producer/standalone.h"

#include <elf.h>

#include <cstring>
#include <filesystem>

#include "build_config.h"
#include "common/version.h"
#include "container/byte_order.h"
#include "container/runtime_identity.h"
#include "container/standalone_trailer.h"
#include "platform/program_path.h"
#include "producer/read_program.h"

namespace {

// The ELF64 header fields read here, and a program header's.
constexpr std::size_t kElfHeaderSize = 64;
// Offsets in the ELF64 file header of e_ident's class and data bytes, e_machine, e_phoff,
// e_phentsize and e_phnum.
constexpr std::size_t kElfClassOffset = 4;
constexpr std::size_t kElfDataOffset = 5;
constexpr std::size_t kElfMachineOffset = 18;
constexpr std::size_t kElfProgramHeadersOffset = 32;
constexpr std::size_t kElfProgramHeaderSizeOffset = 54;
constexpr std::size_t kElfProgramHeaderCountOffset = 56;
// The offsets below lie within one Elf64_Phdr: p_type, p_offset, p_filesz and p_align.
constexpr std::size_t kProgramHeaderSize = 56;
constexpr std::size_t kProgramTypeOffset = 0;
constexpr std::size_t kProgramFileOffset = 8;
constexpr std::size_t kProgramFileSizeOffset = 32;
constexpr std::size_t kProgramAlignOffset = 48;

// A runtime is copied into every standalone program; anything near this is
// not one.
constexpr uint64_t kMaxRuntimeSize = 256u << 20;

constexpr char kRuntimeFileName[] = "scripack-run-standalone";

// One program header, holding only what the note search needs: the segment's type, its place and
// size in the file, and its alignment.
struct Segment {
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t align = 0;
};

// The program headers of a 64-bit little-endian x86-64 ELF file, each lying
// within the file; false when `bytes` is no such file.
bool ReadSegments(const std::string& bytes, std::vector<Segment>* segments) {
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Anything other than a 64-bit little-endian x86-64 header with 56-byte program headers is
  // refused before any table offset is trusted.
  if (bytes.size() < kElfHeaderSize || !StartsWithElfMagic(data, bytes.size()) ||
      data[kElfClassOffset] != ELFCLASS64 || data[kElfDataOffset] != ELFDATA2LSB ||
      LoadLe16(data + kElfMachineOffset) != EM_X86_64 ||
      LoadLe16(data + kElfProgramHeaderSizeOffset) != kProgramHeaderSize) {
    return false;
  }
  uint64_t table = LoadLe64(data + kElfProgramHeadersOffset);
  uint64_t count = LoadLe16(data + kElfProgramHeaderCountOffset);
  // Bounding the count by the room after the table keeps count * 56 from overflowing: a 1000-byte
  // file with its table at 64 can hold at most (1000 - 64) / 56 = 16 headers.
  if (table > bytes.size() || count > (bytes.size() - table) / kProgramHeaderSize) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* header = data + table + i * kProgramHeaderSize;
    Segment segment{LoadLe32(header + kProgramTypeOffset), LoadLe64(header + kProgramFileOffset),
                    LoadLe64(header + kProgramFileSizeOffset), LoadLe64(header + kProgramAlignOffset)};
    // Each segment must lie inside the file, so that FindRuntimeNote can start from its offset and
    // size.
    if (segment.offset > bytes.size() || segment.size > bytes.size() - segment.offset) return false;
    segments->push_back(segment);
  }
  return true;
}

// Rounds size up to a multiple of align: Padded(5, 4) is 8, and Padded(8, 4) stays 8.
uint64_t Padded(uint64_t size, uint64_t align) { return (size + align - 1) / align * align; }

// The descriptor of our note in a PT_NOTE segment, if it holds one.
bool FindRuntimeNote(const std::string& bytes, const Segment& segment, std::string* descriptor) {
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  // An alignment of 8 is kept; any other value is treated as 4.
  uint64_t align = segment.align == 8 ? 8 : 4;
  uint64_t at = segment.offset, end = segment.offset + segment.size;
  // Each note starts with three 32-bit words (name size, descriptor size, type), followed by the
  // name and then the descriptor, each padded to the alignment.
  while (end - at >= 12) {
    uint64_t name_size = LoadLe32(data + at), descriptor_size = LoadLe32(data + at + 4);
    uint32_t type = LoadLe32(data + at + 8);
    uint64_t name_at = at + 12, descriptor_at = name_at + Padded(name_size, align);
    // A descriptor that runs past the segment's end stops the search with no note found.
    if (descriptor_at > end || descriptor_size > end - descriptor_at) return false;
    // Only the first note whose type and whole name both match is taken; a name of another length
    // is never compared.
    if (type == kRuntimeNoteType && name_size == sizeof kRuntimeNoteName &&
        std::memcmp(data + name_at, kRuntimeNoteName, name_size) == 0) {
      descriptor->assign(bytes, descriptor_at, descriptor_size);
      return true;
    }
    at = descriptor_at + Padded(descriptor_size, align);
  }
  return false;
}

// The three texts of the note's descriptor.
bool SplitIdentity(const std::string& descriptor, RuntimeIdentity* identity) {
  // The descriptor holds the three texts in this order, each ended by a zero byte; bytes after the
  // third zero are ignored, and fewer than three zeros fails the split.
  std::string* fields[] = {&identity->version, &identity->settings, &identity->components};
  std::size_t start = 0;
  for (std::string* field : fields) {
    std::size_t end = descriptor.find('\0', start);
    if (end == std::string::npos) return false;
    field->assign(descriptor, start, end - start);
    start = end + 1;
  }
  return true;
}

bool HasTrailer(const std::string& bytes) {
  // The last kTrailerSize bytes are decoded against the whole file's size; a file shorter than a
  // trailer cannot carry one.
  if (bytes.size() < kTrailerSize) return false;
  uint8_t trailer[kTrailerSize];
  std::memcpy(trailer, bytes.data() + bytes.size() - kTrailerSize, kTrailerSize);
  ImageWindow window;
  return DecodeStandaloneTrailer(trailer, bytes.size(), &window);
}

std::string Describe(const RuntimeIdentity& identity) {
  return "scripack " + identity.version + " (settings " + identity.settings + ")";
}

// Reads `path` and checks that it is a standalone runtime of this build.
bool ReadRuntime(const std::string& path, std::string* runtime, std::string* error) {
  // The size limit is applied by the read itself, before any ELF parsing.
  if (!ReadRegularFile(path, kMaxRuntimeSize, "for a standalone runtime", runtime, error)) {
    return false;
  }
  std::string not_runtime = "'" + path + "' is not a standalone runtime: ";
  RuntimeIdentity identity;
  std::string why;
  if (!ReadRuntimeIdentity(*runtime, &identity, &why)) {
    *error = not_runtime + why;
    return false;
  }
  // A file that already carries a trailer is a finished standalone program, and copying it as a
  // runtime would carry its old image along.
  if (HasTrailer(*runtime)) {
    *error = not_runtime + "a packed program is already appended to it";
    return false;
  }
  // Only the version and the settings are compared; the components text is read but plays no part
  // in the match.
  RuntimeIdentity own{kScripackVersion, kSettingsFingerprint, ""};
  if (identity.version != own.version || identity.settings != own.settings) {
    *error = "'" + path + "' is the standalone runtime of " + Describe(identity) +
             ", not of this " + Describe(own);
    return false;
  }
  return true;
}

}  // namespace

bool ReadRuntimeIdentity(const std::string& bytes, RuntimeIdentity* identity, std::string* why) {
  std::vector<Segment> segments;
  if (!ReadSegments(bytes, &segments)) {
    *why = "not an x86-64 ELF executable";
    return false;
  }
  std::string descriptor;
  bool found = false;
  // Every segment is scanned even after the note is found, so a PT_INTERP header anywhere refuses
  // the file; only the first PT_NOTE segment holding the note supplies the descriptor.
  for (const Segment& segment : segments) {
    if (segment.type == PT_INTERP) {
      *why = "it needs a program interpreter (it is not linked statically)";
      return false;
    }
    if (segment.type == PT_NOTE && !found) found = FindRuntimeNote(bytes, segment, &descriptor);
  }
  // A note whose descriptor holds fewer than three zero-ended texts is reported like a missing
  // note.
  if (!found || !SplitIdentity(descriptor, identity)) {
    *why = "it carries no scripack runtime note";
    return false;
  }
  return true;
}

std::vector<std::string> StandaloneRuntimePlaces() {
  // Without its own path scripack has no places to offer, and LoadStandaloneRuntime then says it
  // looked for scripack's own file.
  std::string own = OwnExecutablePath();
  if (own.empty()) return {};
  std::filesystem::path directory = std::filesystem::path(own).parent_path();
  // Beside scripack in the build tree; PREFIX/lib/scripack for PREFIX/bin/scripack.
  return {(directory / kRuntimeFileName).string(),
          (directory.parent_path() / "lib" / "scripack" / kRuntimeFileName).string()};
}

bool LoadStandaloneRuntime(const std::string& named, std::string* runtime, std::string* error) {
  // A named runtime is read without falling back to the search places.
  if (!named.empty()) return ReadRuntime(named, runtime, error);
  std::vector<std::string> places = StandaloneRuntimePlaces();
  std::string looked;
  for (const std::string& place : places) {
    // The first place that exists decides: if it is not a runtime of this build, that error is
    // returned and the second place is never tried.
    if (std::filesystem::exists(place)) return ReadRuntime(place, runtime, error);
    looked += (looked.empty() ? "" : " and ") + place;
  }
  *error = "no standalone runtime found (looked for " + (looked.empty() ? "scripack's own file"
                                                                          : looked) +
           "); name one with --standalone-runtime";
  return false;
}

std::string BuildStandaloneFile(const std::string& runtime, const std::string& image) {
  uint8_t trailer[kTrailerSize];
  // The trailer is built from the runtime's length, which is also the image's offset in the file,
  // and from the image's length.
  EncodeStandaloneTrailer({runtime.size(), image.size()}, trailer);
  std::string file;
  // Runtime, image and trailer are laid down in that order, and reserving their sum first keeps
  // the buffer from regrowing.
  file.reserve(runtime.size() + image.size() + sizeof trailer);
  file.append(runtime);
  file.append(image);
  file.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
  return file;
}
