// XXH3-128 of a body as handed to the interpreter, taken from libxxhash, fed
// a piece at a time so that decoding hashes each chunk while it is in cache.
#pragma once

#include <cstddef>
#include <cstdint>

// The state's layout is needed to keep it on the stack: no allocation, so
// nothing to release on a fatal path.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "container/rexx_extension.h"

using CodeHashState = XXH3_state_t;

void StartCodeHash(CodeHashState* state);
void AddToCodeHash(CodeHashState* state, const uint8_t* bytes, std::size_t length);
RexxCodeHash FinishCodeHash(CodeHashState* state);

// The hash of `length` bytes at once.
RexxCodeHash HashRexxCode(const uint8_t* bytes, std::size_t length);

// XXH3-64 of `length` bytes, the section table's own check.
uint64_t HashTableBytes(const uint8_t* bytes, std::size_t length);
