/*
 * Copies the stored header between bytes and record whole, and converts between a scramble key and
 * its KeyField by XOR with the build's key constant, so each conversion undoes the other.
 */
#include <cstring>

#include "build_config.h"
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
  std::memcpy(&header, bytes, sizeof header);
  return header;
}

void EncodeRexxCodeHeader(const RexxCodeHeader& header, uint8_t (&bytes)[kRexxCodeHeaderSize]) {
  std::memcpy(bytes, &header, sizeof header);
}
