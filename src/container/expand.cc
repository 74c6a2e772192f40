#include <cstring>

#include "container/expand.h"
#include "container/rexx_code.h"

// The expansion step is a plain copy: bodies are stored uncompressed. The
// capacity is checked so that a header whose ExpandedLength understates the
// body can never make it write past the buffer.
int ExpandRexxCode(uint8_t* destination, uint32_t* produced_length, const uint8_t* source,
                   uint32_t source_length) {
  if (source_length > *produced_length) return kExpandOutputTooLarge;
  if (source_length > 0) std::memcpy(destination, source, source_length);
  *produced_length = source_length;
  return 0;
}
