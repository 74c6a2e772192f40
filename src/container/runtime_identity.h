// How a standalone runtime says what it is: an ELF note that names its
// version, the fingerprint of the scramble settings it decodes with, and the
// components linked into it with their licences. The producer reads it to
// refuse a runtime of another build and `inspect` shows it.
#pragma once

#include <cstdint>

// The note's owner name (with its NUL, as the note's name field holds it) and
// type. Its descriptor is three NUL-terminated texts in this order: version,
// settings fingerprint, components.
constexpr char kRuntimeNoteName[] = "scripack";
constexpr uint32_t kRuntimeNoteType = 0x53505231;  // "SPR1"
