// The in-store program array RexxStart takes: element 0 the source text,
// element 1 the tokenised image; one carries the code, or both, when a
// source comes with its image.
#pragma once

#include <cstdint>

#include "container/rexx_code.h"
#include "interpreter/rexx_binding.h"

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

// Adds the tokenised image of the source in element 0.
inline void SetInstoreImageBeside(const uint8_t* image, uint32_t length, RXSTRING (&instore)[2]) {
  constexpr int kImageElement = 1;
  MAKERXSTRING(instore[kImageElement], reinterpret_cast<char*>(const_cast<uint8_t*>(image)),
               length);
}
