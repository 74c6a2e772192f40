#include "container/code_hash.h"

// The library's implementation compiled in from its header, so that the
// runtime need not load the shared library for these few functions: loading
// it cost about 4% of a small program's start. It takes the SSE2 form on
// x86-64, which keeps decoding well within its speed goal.
#define XXH_INLINE_ALL
#include <xxhash.h>

static_assert(sizeof(XXH3_state_t) == sizeof(CodeHashState) &&
              alignof(XXH3_state_t) == alignof(CodeHashState));

namespace {
// The same structure under the names the inlined copy gives it.
XXH3_state_t* Inlined(CodeHashState* state) { return reinterpret_cast<XXH3_state_t*>(state); }
}  // namespace

void StartCodeHash(CodeHashState* state) { XXH3_128bits_reset(Inlined(state)); }

void AddToCodeHash(CodeHashState* state, const uint8_t* bytes, std::size_t length) {
  XXH3_128bits_update(Inlined(state), bytes, length);
}

RexxCodeHash FinishCodeHash(CodeHashState* state) {
  XXH128_hash_t hash = XXH3_128bits_digest(Inlined(state));
  return {hash.low64, hash.high64};
}

RexxCodeHash HashRexxCode(const uint8_t* bytes, std::size_t length) {
  XXH128_hash_t hash = XXH3_128bits(bytes, length);
  return {hash.low64, hash.high64};
}

uint64_t HashTableBytes(const uint8_t* bytes, std::size_t length) {
  return XXH3_64bits(bytes, length);
}
