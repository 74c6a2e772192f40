/*
 * Turns a code into the bytes a marked container stores. StoreCode computes the checksum and hash
 * over the plain code and keeps a zstd frame only when it is shorter. It scrambles last, so the
 * runtime descrambles before it expands. EncodeSections runs each section through StoreCode and
 * puts the table in front of their stored bytes. MakeMarkedContainer does the same for the body
 * and records the result in the header's Reserved marker.
 */
#include "container/store_code.h"

#include <zstd.h>

#include "container/checksum.h"
#include "container/code_hash.h"
#include "container/scramble.h"

std::string CompressCode(const std::string& code) {
  std::string frame(ZSTD_compressBound(code.size()), '\0');
  std::size_t size = ZSTD_compress(&frame[0], frame.size(), code.data(), code.size(),
                                   kCompressionLevel);
  // The bound always suffices; were it ever to fail, the code is stored as it
  // is (StoreCode keeps only a frame shorter than the code).
  frame.resize(ZSTD_isError(size) ? 0 : size);
  return frame;
}

StoredCode StoreCode(const std::string& code, uint32_t scramble_key, bool compress) {
  const auto* plain = reinterpret_cast<const uint8_t*>(code.data());
  auto length = static_cast<uint32_t>(code.size());
  StoredCode stored;
  stored.expanded_length = length;
  stored.checksum = RexxCodeChecksum(plain, length);
  stored.hash = HashRexxCode(plain, length);
  stored.bytes = code;
  if (compress && code.size() >= kMinCompressedLength) {
    std::string frame = CompressCode(code);
    // A frame of equal or greater length is dropped: the flags stay 0 and the code is stored
    // uncompressed.
    if (!frame.empty() && frame.size() < code.size()) {
      stored.bytes = std::move(frame);
      stored.flags = kFlagCompressed;
    }
  }
  if (scramble_key != 0) {
    ScrambleRexxCode(scramble_key, reinterpret_cast<uint8_t*>(&stored.bytes[0]),
                     static_cast<uint32_t>(stored.bytes.size()));
  }
  return stored;
}

std::string EncodeSections(const std::vector<SectionCode>& sections, uint32_t scramble_key,
                           bool compress) {
  std::vector<RexxSectionEntry> entries;
  std::string data;
  for (const SectionCode& section : sections) {
    StoredCode stored = StoreCode(section.code, scramble_key, compress);
    RexxSectionEntry entry;
    entry.kind = section.kind;
    entry.flags = stored.flags;
    entry.code_form = section.code_form;
    entry.stored_length = static_cast<uint32_t>(stored.bytes.size());
    entry.expanded_length = stored.expanded_length;
    entry.checksum = stored.checksum;
    entry.name = section.name;
    entry.hash = stored.hash;
    entry.origin_hash = section.origin_hash;
    entries.push_back(entry);
    data += stored.bytes;
  }
  // The table comes first, and the sections' bytes follow it in entry order, as ReadSections reads
  // them.
  return EncodeSectionTable(entries) + data;
}

MarkedContainer MakeMarkedContainer(const std::string& code, uint32_t scramble_key,
                                    uint32_t code_form, uint32_t stamp, bool compress,
                                    const std::vector<SectionCode>& sections) {
  MarkedContainer container;
  container.header = MakeRexxCodeHeader(reinterpret_cast<const uint8_t*>(code.data()),
                                        static_cast<uint32_t>(code.size()), scramble_key,
                                        code_form, stamp);
  StoredCode stored = StoreCode(code, scramble_key, compress);
  container.stored_body = std::move(stored.bytes);
  // The header was made from the plain code. StoredLength is then set to the stored body's length,
  // which is shorter when a frame was kept.
  container.header.StoredLength = static_cast<uint32_t>(container.stored_body.size());
  RexxCodeExtension extension;
  extension.marked = true;
  extension.version = kExtensionVersion;
  extension.flags = stored.flags;
  extension.hash = stored.hash;
  // kFlagSections is set only when there are sections; otherwise behind_body stays empty and
  // nothing follows the body.
  if (!sections.empty()) {
    extension.flags |= kFlagSections;
    container.behind_body = EncodeSections(sections, scramble_key, compress);
  }
  EncodeRexxCodeExtension(extension, &container.header);
  return container;
}
