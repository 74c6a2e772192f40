#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "common/error_codes.h"
#include "container/byte_order.h"
#include "container/exe_headers.h"
#include "container/load_rexx_code.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "container/section_reader.h"
#include "container/standalone_trailer.h"
#include "platform/body_buffer.h"

namespace {

// Opens a regular file for reading. Opening never waits: a FIFO's open would
// block until a writer came, so the open does not wait and the file's kind is
// checked afterwards; FIFOs, directories and devices are refused.
std::FILE* OpenRegularFile(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  std::FILE* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

// The header fields are signed 32-bit positions from the image's start: a
// value with the top bit set is a negative position, which positioning
// refuses. Linux offsets are wider, so that refusal is made here explicitly.
bool SeekFromStart(std::FILE* file, const ImageWindow& window, uint32_t position) {
  if (position > 0x7FFFFFFFu) return false;
  return fseeko(file, static_cast<off_t>(window.offset + position), SEEK_SET) == 0;
}

uint64_t FileSize(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || info.st_size < 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

// A standalone file's image lies where the trailer at its end says; a cut
// file, bytes appended behind it or a strip that dropped them leave no
// trailer there to find.
Verdict LocateStandaloneImage(std::FILE* file, ImageWindow* window, const char* full_path) {
  uint64_t size = FileSize(file);
  uint8_t trailer[kTrailerSize];
  bool found = size >= kTrailerSize &&
               fseeko(file, static_cast<off_t>(size - kTrailerSize), SEEK_SET) == 0 &&
               std::fread(trailer, 1, sizeof trailer, file) == sizeof trailer &&
               DecodeStandaloneTrailer(trailer, size, window) &&
               fseeko(file, static_cast<off_t>(window->offset), SEEK_SET) == 0;
  if (found) return {};
  return Refusal(kErrNoImageBehindRuntime, "Can't find rexx code behind the runtime (%s)",
                 full_path);
}

bool HasSignature(const uint8_t* bytes, const uint8_t (&signature)[2]) {
  return bytes[0] == signature[0] && bytes[1] == signature[1];
}

// Each check below is one step of the road through the file: the bytes that
// step delivered, judged by the rows of the error table it may end with.

Verdict CheckOldHeader(const uint8_t (&mz)[kMzHeaderSize], std::size_t delivered,
                       const char* full_path) {
  if (delivered != sizeof mz) {
    return Refusal(kErrReadOldHeader, "Can't read OLD exe header (%s)", full_path);
  }
  if (!HasSignature(mz, kMzSignature)) {
    return Refusal(kErrFindOldHeader, "Can't find OLD exe header (%s)", full_path);
  }
  return {};
}

Verdict SeekNewHeader(std::FILE* file, const ImageWindow& window, uint32_t new_header_offset,
                      const char* full_path) {
  if (SeekFromStart(file, window, new_header_offset)) return {};
  return Refusal(kErrSeek, "Can't seek to NEW EXE header (offset 0x%04lX in %s)",
                 static_cast<unsigned long>(new_header_offset), full_path);
}

Verdict CheckNewHeader(const uint8_t (&lx)[kLxHeaderSize], std::size_t delivered,
                       const char* full_path) {
  if (delivered != sizeof lx) {
    return Refusal(kErrReadNewHeader, "Can't read NEW exe header (%s)", full_path);
  }
  if (!HasSignature(lx, kLxSignature)) {
    return Refusal(kErrFindNewHeader, "Can't find new exe header (%s)", full_path);
  }
  if (LoadLe32(lx + kLxDebugInfoOffset) == 0) {
    return Refusal(kErrNoRexxCode, "No rexx code (%s)", full_path);
  }
  return {};
}

Verdict SeekCodeHeader(std::FILE* file, const ImageWindow& window, uint32_t code_offset,
                       const char* full_path) {
  if (SeekFromStart(file, window, code_offset)) return {};
  return Refusal(kErrSeek, "Can't seek to start of rexx code (offset 0x%04lX in %s)",
                 static_cast<unsigned long>(code_offset), full_path);
}

Verdict CheckCodeHeader(const RexxCodeHeader& header, std::size_t delivered,
                        const char* full_path) {
  if (delivered != kRexxCodeHeaderSize) {
    return Refusal(kErrReadCodeHeader, "Can't read C5$ header (%s)", full_path);
  }
  if (header.Magic != kRexxCodeMagic) {
    return Refusal(kErrFindCodeHeader, "Can't find C5$ header (%s)", full_path);
  }
  return {};
}

// A marker this runtime cannot read is refused before anything is sized by
// the header: its layout may give the fields other meanings.
Verdict CheckExtension(const RexxCodeHeader& header, const char* full_path) {
  RexxCodeExtension extension = DecodeRexxCodeExtension(header);
  switch (CheckRexxCodeExtension(extension)) {
    case ExtensionVerdict::kOk:
      return {};
    case ExtensionVerdict::kNewerVersion:
      return Refusal(kErrExtensionVersion,
                     "Rexx code needs a newer runtime (extension version %d) (%s)",
                     extension.version, full_path);
    case ExtensionVerdict::kUnknownFlags:
      break;
  }
  return Refusal(kErrCorruption, "Runtime Corruption Detected");
}

Verdict CheckBodyRead(std::size_t delivered, uint32_t stored_length, uint32_t code_offset,
                      const char* full_path) {
  if (delivered == stored_length) return {};
  // The format's %d fields are 32-bit on the platform the message was made
  // for; a StoredLength of 2^31 or more shows as negative there too.
  return Refusal(kErrReadRexxCode, "Read %d/%d bytes of rexx code at 0x%04lX (%s)\n",
                 static_cast<int>(static_cast<int32_t>(delivered)),
                 static_cast<int>(static_cast<int32_t>(stored_length)),
                 static_cast<unsigned long>(code_offset), full_path);
}

// The MZ header at the image's start. A file that begins as an ELF executable
// is a standalone file, whose image lies behind the runtime; any other file is
// an image from its first byte, as every file of the stub form is.
Verdict ReadOldHeader(std::FILE* file, uint8_t (&mz)[kMzHeaderSize], ImageWindow* window,
                      const char* full_path) {
  std::size_t delivered = std::fread(mz, 1, sizeof mz, file);
  if (delivered == sizeof mz && StartsWithElfMagic(mz, delivered)) {
    Verdict verdict = LocateStandaloneImage(file, window, full_path);
    if (!Passed(verdict)) return verdict;
    delivered = std::fread(mz, 1, sizeof mz, file);
  } else {
    *window = {0, FileSize(file)};
  }
  return CheckOldHeader(mz, delivered, full_path);
}

// A marked container whose flags declare a table has its sections read. Any
// other is read as before, unless an intact table follows its body all the
// same: then a bit of its marker or its flags was lost, and its routines with
// it, so it is refused as damaged rather than run without them.
Verdict ReadBehindBody(std::FILE* file, const RexxCodeHeader& header, uint64_t body_end,
                       uint64_t image_end, std::vector<RexxSection>* sections,
                       const char* full_path) {
  if ((DecodeRexxCodeExtension(header).flags & kFlagSections) != 0) {
    return ReadSections(file, body_end, image_end, sections, full_path);
  }
  if (SectionTableFollows(file, body_end, image_end)) {
    return Refusal(kErrCorruption, "Runtime Corruption Detected");
  }
  return {};
}

// The steps after the open, on an open stream; the caller closes it.
Verdict ReadFromStream(std::FILE* file, RexxCodeHeader* header, BodyBuffer* body,
                       ContainerPlace* place, const char* full_path) {
  uint8_t mz[kMzHeaderSize];
  ImageWindow window;
  Verdict verdict = ReadOldHeader(file, mz, &window, full_path);
  place->image_offset = window.offset;
  place->image_end = window.offset + window.length;
  if (!Passed(verdict)) return verdict;

  place->new_header_offset = LoadLe32(mz + kMzNewHeaderOffset);
  verdict = SeekNewHeader(file, window, place->new_header_offset, full_path);
  if (!Passed(verdict)) return verdict;
  uint8_t lx[kLxHeaderSize];
  verdict = CheckNewHeader(lx, std::fread(lx, 1, sizeof lx, file), full_path);
  if (!Passed(verdict)) return verdict;

  place->code_offset = LoadLe32(lx + kLxDebugInfoOffset);
  place->code_length = LoadLe32(lx + kLxDebugInfoLength);
  verdict = SeekCodeHeader(file, window, place->code_offset, full_path);
  if (!Passed(verdict)) return verdict;
  uint8_t header_bytes[kRexxCodeHeaderSize] = {};  // decoded even when cut short
  std::size_t delivered = std::fread(header_bytes, 1, sizeof header_bytes, file);
  *header = DecodeRexxCodeHeader(header_bytes);
  verdict = CheckCodeHeader(*header, delivered, full_path);
  if (!Passed(verdict)) return verdict;
  verdict = CheckExtension(*header, full_path);
  if (!Passed(verdict)) return verdict;

  uint32_t stored_length = header->StoredLength;
  body->bytes.reset(
      static_cast<uint8_t*>(stored_length == 0 ? nullptr : AllocateBodyBuffer(stored_length)));
  body->length = body->bytes ? stored_length : 0;
  return CheckAllocation(body->data(), stored_length, full_path);
}

}  // namespace

Verdict ReadRexxCodeAndSections(RexxCodeHeader* header, BodyBuffer* body,
                                std::vector<RexxSection>* sections, const char* full_path,
                                ContainerPlace* place) {
  sections->clear();
  *body = BodyBuffer{};
  std::FILE* file = OpenRegularFile(full_path);
  if (file == nullptr) return Refusal(kErrOpen, "Can't open \"%s\"", full_path);

  BodyBuffer buffer;
  Verdict verdict = ReadFromStream(file, header, &buffer, place, full_path);
  if (!Passed(verdict)) {
    std::fclose(file);
    return verdict;
  }
  std::size_t delivered = std::fread(buffer.data(), 1, header->StoredLength, file);
  verdict = CheckBodyRead(delivered, header->StoredLength, place->code_offset, full_path);
  if (Passed(verdict)) {
    uint64_t body_end = place->image_offset + place->code_offset + kRexxCodeHeaderSize +
                        header->StoredLength;
    verdict = ReadBehindBody(file, *header, body_end, place->image_end, sections, full_path);
  }
  std::fclose(file);
  if (!Passed(verdict)) {
    sections->clear();
    return verdict;
  }
  *body = std::move(buffer);
  return verdict;
}

Verdict ReadRexxCode(RexxCodeHeader* header, BodyBuffer* body, const char* full_path,
                     ContainerPlace* place) {
  std::vector<RexxSection> sections;
  return ReadRexxCodeAndSections(header, body, &sections, full_path, place);
}
