/*
 * Builds PackedImage values and turns them into file bytes. MakePackedImage and MakeMarkedImage
 * fill the container header and stored body through the container library, and set the LX length
 * field to span the container header, body and any trailer. SerializePackedImage then encodes the
 * MZ, LX and container headers and places each at its offset in one growing string.
 */
#include "tests/support/packed_image.h"

#include "container/packed_layout.h"
#include "container/scramble.h"

namespace {

// Pads with zero bytes only when the part reaches past the end, then overwrites in place. For
// example, placing 4 bytes at offset 10 in a 6-byte file gives 14 bytes, with bytes 6 to 9 zero.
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
  // The header is computed from the unscrambled program, before stored_body is scrambled below.
  image.header = MakeRexxCodeHeader(reinterpret_cast<const uint8_t*>(program.data()), length,
                                    scramble_key, code_form, 0x5F000000);
  image.stored_body = program;
  // Key 0 leaves stored_body as the plain program text.
  if (scramble_key != 0) {
    ScrambleRexxCode(scramble_key, reinterpret_cast<uint8_t*>(image.stored_body.data()), length);
  }
  // Counts only the container header and body, because this image has an empty trailer.
  image.code_length_field = static_cast<uint32_t>(kRexxCodeHeaderSize + length);
  return image;
}

PackedImage MakeMarkedImage(const std::string& program, uint32_t scramble_key,
                            uint32_t code_form, bool compress,
                            const std::vector<SectionCode>& sections) {
  MarkedContainer container =
      MakeMarkedContainer(program, scramble_key, code_form, 0x5F000000, compress, sections);
  PackedImage image;
  image.header = container.header;
  image.stored_body = container.stored_body;
  image.trailer = container.behind_body;
  // Here the length also counts the section bytes in the trailer, and the stored body may be
  // shorter than the program when it was compressed.
  image.code_length_field = static_cast<uint32_t>(kRexxCodeHeaderSize + image.stored_body.size() +
                                                  image.trailer.size());
  return image;
}

std::string SerializePackedImage(const PackedImage& image) {
  uint8_t mz[kMzHeaderSize];
  EncodeMzHeader(image.mz_signature, image.new_header_offset, mz);
  uint8_t lx[kLxHeaderSize];
  EncodeLxHeader(image.lx_signature, image.code_offset, image.code_length_field, lx);
  uint8_t header[kRexxCodeHeaderSize];
  EncodeRexxCodeHeader(image.header, header);

  std::string file;
  Place(&file, 0, Bytes(mz, sizeof mz));
  Place(&file, image.new_header_offset, Bytes(lx, sizeof lx));
  // Header, body and trailer go in as one run, so they stay contiguous from code_offset.
  Place(&file, image.code_offset, Bytes(header, sizeof header) + image.stored_body + image.trailer);
  return file;
}
