/*
 * Wraps the xxHash XXH3 128-bit hash: a streaming state that is reset, fed any number of times and
 * then digested, or a single call over a whole buffer, both giving the two 64-bit halves as a
 * RexxCodeHash.
 */
#include "container/code_hash.h"

#if defined(__x86_64__)
// The library's dispatching entry picks its AVX2 or SSE2 form at run time.
#include <xxh_x86dispatch.h>
#endif

void StartCodeHash(CodeHashState* state) { XXH3_128bits_reset(state); }

void AddToCodeHash(CodeHashState* state, const uint8_t* bytes, std::size_t length) {
#if defined(__x86_64__)
  XXH3_128bits_update_dispatch(state, bytes, length);
#else
  XXH3_128bits_update(state, bytes, length);
#endif
}

// The low half goes first, the same order HashRexxCode uses, so a streamed hash and a one-shot
// hash of the same bytes compare equal.
RexxCodeHash FinishCodeHash(CodeHashState* state) {
  XXH128_hash_t hash = XXH3_128bits_digest(state);
  return {hash.low64, hash.high64};
}

RexxCodeHash HashRexxCode(const uint8_t* bytes, std::size_t length) {
#if defined(__x86_64__)
  XXH128_hash_t hash = XXH3_128bits_dispatch(bytes, length);
#else
  XXH128_hash_t hash = XXH3_128bits(bytes, length);
#endif
  return {hash.low64, hash.high64};
}
