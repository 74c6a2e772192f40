#include <cstring>

#include "build_config.h"
#include "container/byte_order.h"
#include "container/rexx_code.h"

uint32_t HeaderScrambleKey(const RexxCodeHeader& header) {
  return header.KeyField ^ kKeyConstant;
}

uint32_t KeyFieldFor(uint32_t scramble_key) { return scramble_key ^ kKeyConstant; }

uint16_t RecordedChecksum(uint32_t checksum_field) {
  return static_cast<uint16_t>(checksum_field & 0xFFFFu);
}

uint16_t HeaderChecksum(const RexxCodeHeader& header) { return RecordedChecksum(header.Checksum); }

RexxCodeHeader DecodeRexxCodeHeader(const uint8_t (&bytes)[kRexxCodeHeaderSize]) {
  RexxCodeHeader header;
  header.Magic = LoadLe16(bytes + kMagicOffset);
  header.HeaderLength = LoadLe16(bytes + kHeaderLengthOffset);
  header.StoredLength = LoadLe32(bytes + kStoredLengthOffset);
  header.ExpandedLength = LoadLe32(bytes + kExpandedLengthOffset);
  header.CodeForm = LoadLe32(bytes + kCodeFormOffset);
  header.Stamp = LoadLe32(bytes + kStampOffset);
  header.Checksum = LoadLe32(bytes + kChecksumOffset);
  header.KeyField = LoadLe32(bytes + kKeyFieldOffset);
  std::memcpy(header.Reserved, bytes + kReservedOffset, kRexxCodeReservedSize);
  return header;
}

void EncodeRexxCodeHeader(const RexxCodeHeader& header, uint8_t (&bytes)[kRexxCodeHeaderSize]) {
  StoreLe16(bytes + kMagicOffset, header.Magic);
  StoreLe16(bytes + kHeaderLengthOffset, header.HeaderLength);
  StoreLe32(bytes + kStoredLengthOffset, header.StoredLength);
  StoreLe32(bytes + kExpandedLengthOffset, header.ExpandedLength);
  StoreLe32(bytes + kCodeFormOffset, header.CodeForm);
  StoreLe32(bytes + kStampOffset, header.Stamp);
  StoreLe32(bytes + kChecksumOffset, header.Checksum);
  StoreLe32(bytes + kKeyFieldOffset, header.KeyField);
  std::memcpy(bytes + kReservedOffset, header.Reserved, kRexxCodeReservedSize);
}
