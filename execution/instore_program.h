// The in-store program array RexxStart takes: element 0 the source text,
// element 1 the tokenised image; exactly one carries the code.
#pragma once

#include <cstdint>

#include "container/rexx_code.h"
#include "platform/rexx_binding.h"

inline void SetInstoreProgram(uint32_t code_form, const uint8_t* code, uint32_t length,
                              RXSTRING (&instore)[2]) {
  constexpr int kSourceElement = 0;
  constexpr int kImageElement = 1;
  MAKERXSTRING(instore[kSourceElement], nullptr, 0);
  MAKERXSTRING(instore[kImageElement], nullptr, 0);
  // The interpreter only reads the program; the API just isn't const-correct.
  char* program = reinterpret_cast<char*>(const_cast<uint8_t*>(code));
  int element = code_form == kCodeFormSource ? kSourceElement : kImageElement;
  MAKERXSTRING(instore[element], program, length);
}
