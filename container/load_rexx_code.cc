/*
 * Finds and reads the rexx code embedded in an executable. The old MZ header's signature is
 * checked, its offset leads to the new LX header, and that header's debug-info offset leads to the
 * code header. Its magic is checked, and the stored body is then read into a heap buffer handed to
 * the caller with its length. Each failure goes to FatalError with its own error code.
 */
#include <cstdio>
#include <cstdlib>

#include "container/byte_order.h"
#include "container/exe_headers.h"
#include "container/rexx_code.h"
#include "launcher/fatal_error.h"
#include "platform/body_buffer.h"

namespace {

// The header fields are signed 32-bit file positions: a value with the top bit
// set is a negative position, which positioning refuses. Linux offsets are
// wider, so that refusal is made here explicitly.
bool SeekFromStart(std::FILE* file, uint32_t position) {
  if (position > 0x7FFFFFFFu) return false;
  return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

// Looks at the first two bytes only; each caller has already read a whole header into `bytes`.
bool HasSignature(const uint8_t* bytes, const uint8_t (&signature)[2]) {
  return bytes[0] == signature[0] && bytes[1] == signature[1];
}

}  // namespace

void LoadRexxCode(RexxCodeHeader* header, uint8_t** body, uint32_t* body_length,
                  const char* full_path) {
  std::FILE* file = std::fopen(full_path, "rb");
  if (file == nullptr) FatalError(kErrOpen, "Can't open \"%s\"", full_path);

  uint8_t mz[kMzHeaderSize];
  if (std::fread(mz, 1, sizeof mz, file) != sizeof mz) {
    FatalError(kErrReadOldHeader, "Can't read OLD exe header (%s)", full_path);
  }
  if (!HasSignature(mz, kMzSignature)) {
    FatalError(kErrFindOldHeader, "Can't find OLD exe header (%s)", full_path);
  }

  // The offset is little-endian; one of 0x80000000 or more is refused by SeekFromStart and
  // reported as a failed seek.
  uint32_t new_header_offset = LoadLe32(mz + kMzNewHeaderOffset);
  if (!SeekFromStart(file, new_header_offset)) {
    FatalError(kErrSeek, "Can't seek to NEW EXE header (offset 0x%04lX in %s)",
               static_cast<unsigned long>(new_header_offset), full_path);
  }
  uint8_t lx[kLxHeaderSize];
  if (std::fread(lx, 1, sizeof lx, file) != sizeof lx) {
    FatalError(kErrReadNewHeader, "Can't read NEW exe header (%s)", full_path);
  }
  if (!HasSignature(lx, kLxSignature)) {
    FatalError(kErrFindNewHeader, "Can't find new exe header (%s)", full_path);
  }

  // A zero debug-info offset means the executable carries no rexx code, an error distinct from a
  // failed seek.
  uint32_t code_offset = LoadLe32(lx + kLxDebugInfoOffset);
  if (code_offset == 0) FatalError(kErrNoRexxCode, "No rexx code (%s)", full_path);
  if (!SeekFromStart(file, code_offset)) {
    FatalError(kErrSeek, "Can't seek to start of rexx code (offset 0x%04lX in %s)",
               static_cast<unsigned long>(code_offset), full_path);
  }

  uint8_t header_bytes[kRexxCodeHeaderSize];
  if (std::fread(header_bytes, 1, sizeof header_bytes, file) != sizeof header_bytes) {
    FatalError(kErrReadCodeHeader, "Can't read C5$ header (%s)", full_path);
  }
  *header = DecodeRexxCodeHeader(header_bytes);
  if (header->Magic != kRexxCodeMagic) {
    FatalError(kErrFindCodeHeader, "Can't find C5$ header (%s)", full_path);
  }

  uint32_t stored_length = header->StoredLength;
  // A StoredLength of 0 never allocates, so it reaches the allocation failure below as a failed
  // allocation of 0 bytes rather than an empty read.
  auto* buffer =
      static_cast<uint8_t*>(stored_length == 0 ? nullptr : AllocateBodyBuffer(stored_length));
  if (buffer == nullptr) {
    FatalAllocateFailed(stored_length, full_path);
  }
  // The file is closed before the count is checked, so a short read still releases it.
  std::size_t delivered = std::fread(buffer, 1, stored_length, file);
  std::fclose(file);
  if (delivered != stored_length) {
    // The format's %d fields are 32-bit on the platform the message was made
    // for; a StoredLength of 2^31 or more shows as negative there too.
    FatalError(kErrReadRexxCode, "Read %d/%d bytes of rexx code at 0x%04lX (%s)\n",
               static_cast<int>(static_cast<int32_t>(delivered)),
               static_cast<int>(static_cast<int32_t>(stored_length)),
               static_cast<unsigned long>(code_offset), full_path);
  }
  *body = buffer;
  *body_length = stored_length;
}
