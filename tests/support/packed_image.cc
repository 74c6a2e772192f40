#include "tests/support/packed_image.h"

#include <cstring>

#include "build_config.h"
#include "container/byte_order.h"
#include "container/exe_headers.h"

namespace {

void Place(std::string* file, std::size_t offset, const std::string& bytes) {
  if (file->size() < offset + bytes.size()) file->resize(offset + bytes.size(), '\0');
  file->replace(offset, bytes.size(), bytes);
}

std::string Bytes(const uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace

PackedImage MakePackedImage(const std::string& program, uint32_t scramble_key,
                            uint32_t code_form) {
  PackedImage image;
  auto length = static_cast<uint32_t>(program.size());
  RexxCodeHeader& h = image.header;
  h.Magic = kRexxCodeMagic;
  h.HeaderLength = kRexxCodeHeaderSize;
  h.StoredLength = length;
  h.ExpandedLength = length;
  h.CodeForm = code_form;
  h.Stamp = 0x5F000000;
  h.Checksum = RexxCodeChecksum(reinterpret_cast<const uint8_t*>(program.data()), length);
  h.KeyField = scramble_key ^ kKeyConstant;
  image.stored_body = program;
  if (scramble_key != 0) {
    ScrambleRexxCode(scramble_key, reinterpret_cast<uint8_t*>(image.stored_body.data()), length);
  }
  image.code_length_field = static_cast<uint32_t>(kRexxCodeHeaderSize + length);
  return image;
}

std::string SerializePackedImage(const PackedImage& image) {
  uint8_t mz[kMzHeaderSize] = {};
  std::memcpy(mz, image.mz_signature.data(), std::min<std::size_t>(2, image.mz_signature.size()));
  StoreLe32(mz + kMzNewHeaderOffset, image.new_header_offset);

  uint8_t lx[kLxHeaderSize] = {};
  std::memcpy(lx, image.lx_signature.data(), std::min<std::size_t>(2, image.lx_signature.size()));
  StoreLe16(lx + kLxCpuTypeOffset, kLxCpu386);
  StoreLe16(lx + kLxOsTypeOffset, kLxOsOs2);
  StoreLe32(lx + kLxDebugInfoOffset, image.code_offset);
  StoreLe32(lx + kLxDebugInfoLength, image.code_length_field);

  uint8_t header[kRexxCodeHeaderSize];
  EncodeRexxCodeHeader(image.header, header);

  std::string file;
  Place(&file, 0, Bytes(mz, sizeof mz));
  Place(&file, image.new_header_offset, Bytes(lx, sizeof lx));
  Place(&file, image.code_offset, Bytes(header, sizeof header) + image.stored_body + image.trailer);
  return file;
}
