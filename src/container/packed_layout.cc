#include "container/packed_layout.h"

#include <algorithm>
#include <cstring>

#include "container/byte_order.h"
#include "container/checksum.h"

void EncodeMzHeader(const std::string& lead, uint32_t new_header_offset,
                    uint8_t (&mz)[kMzHeaderSize]) {
  std::memset(mz, 0, sizeof mz);
  std::memcpy(mz, lead.data(), std::min<std::size_t>(lead.size(), kMzNewHeaderOffset));
  StoreLe32(mz + kMzNewHeaderOffset, new_header_offset);
}

void EncodeLxHeader(const std::string& signature, uint32_t code_offset, uint32_t code_length,
                    uint8_t (&lx)[kLxHeaderSize]) {
  // Byte order, word order and format level stay 0 (little-endian, level 0).
  std::memset(lx, 0, sizeof lx);
  std::memcpy(lx, signature.data(), std::min<std::size_t>(signature.size(), 2));
  StoreLe16(lx + kLxCpuTypeOffset, kLxCpu386);
  StoreLe16(lx + kLxOsTypeOffset, kLxOsOs2);
  StoreLe32(lx + kLxDebugInfoOffset, code_offset);
  StoreLe32(lx + kLxDebugInfoLength, code_length);
}

RexxCodeHeader MakeRexxCodeHeader(const uint8_t* program, uint32_t length,
                                  uint32_t scramble_key, uint32_t code_form, uint32_t stamp) {
  RexxCodeHeader header{};
  header.Magic = kRexxCodeMagic;
  header.HeaderLength = kRexxCodeHeaderSize;
  header.StoredLength = length;
  // The expansion step is a plain copy, so nothing grows.
  header.ExpandedLength = length;
  header.CodeForm = code_form;
  header.Stamp = stamp;
  header.Checksum = RexxCodeChecksum(program, length);  // bytes 22 and 23 stay zero
  // A plain body carries the key constant itself, which decodes to key 0.
  header.KeyField = KeyFieldFor(scramble_key);
  return header;
}
