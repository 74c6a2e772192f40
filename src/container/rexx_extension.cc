/*
 * Reads and writes the extension kept in the header's reserved bytes (marker, version, flags and a
 * hash stored as two little-endian 64-bit halves), and judges whether this runtime may read it;
 * the loader turns the judgements into refusals.
 */
#include "container/rexx_extension.h"

#include <cstring>

#include "container/byte_order.h"

RexxCodeExtension DecodeRexxCodeExtension(const RexxCodeHeader& header) {
  RexxCodeExtension extension;
  const uint8_t* reserved = header.Reserved;
  // Without the marker nothing else is read, so version, flags and hash stay as constructed.
  if (std::memcmp(reserved + kExtensionMarkerOffset, kExtensionMarker, kExtensionMarkerSize) != 0) {
    return extension;
  }
  extension.marked = true;
  extension.version = reserved[kExtensionVersionOffset];
  extension.flags = reserved[kExtensionFlagsOffset];
  extension.hash.low = LoadLe64(reserved + kExtensionHashOffset);
  extension.hash.high = LoadLe64(reserved + kExtensionHashOffset + 8);
  return extension;
}

void EncodeRexxCodeExtension(const RexxCodeExtension& extension, RexxCodeHeader* header) {
  uint8_t* reserved = header->Reserved;
  // Zeroing first leaves every reserved byte outside the written fields zero, and all of them zero
  // for an unmarked extension.
  std::memset(reserved, 0, kRexxCodeReservedSize);
  if (!extension.marked) return;
  std::memcpy(reserved + kExtensionMarkerOffset, kExtensionMarker, kExtensionMarkerSize);
  reserved[kExtensionVersionOffset] = extension.version;
  reserved[kExtensionFlagsOffset] = extension.flags;
  StoreLe64(reserved + kExtensionHashOffset, extension.hash.low);
  StoreLe64(reserved + kExtensionHashOffset + 8, extension.hash.high);
}

ExtensionVerdict CheckRexxCodeExtension(const RexxCodeExtension& extension) {
  if (!extension.marked) return ExtensionVerdict::kOk;
  // Only version 1 exists; any other was written by a layout this runtime
  // cannot know.
  if (extension.version != kExtensionVersion) return ExtensionVerdict::kNewerVersion;
  // This is checked after the version, so a container of another version is reported as such and
  // not as having unknown flags.
  if ((extension.flags & ~kExtensionFlagsKnown) != 0) return ExtensionVerdict::kUnknownFlags;
  return ExtensionVerdict::kOk;
}

const char* SectionKindName(uint16_t kind) {
  switch (kind) {
    case kSectionImage: return "tokenised image of the body";
    case kSectionSource: return "source of the body";
    case kSectionRoutine: return "routine";
    default: return "unknown";
  }
}
