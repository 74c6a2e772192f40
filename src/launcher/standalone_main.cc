// The standalone runtime's entry. It has no options of its own: every
// argument, --help and --version included, belongs to the program.
#include <rexxsaa.h>
#include <xxhash.h>
#include <zstd.h>

#include <cstdint>

#include "build_config.h"
#include "container/runtime_identity.h"
#include "launcher/launcher.h"

namespace {

#define SCRIPACK_TEXT_OF(x) #x
#define SCRIPACK_TEXT(x) SCRIPACK_TEXT_OF(x)

// What is linked into this file, and under which licence: whoever hands a
// standalone program on takes on these licences' duties.
#define SCRIPACK_COMPONENTS                                                                     \
  "scripack " SCRIPACK_VERSION_TEXT " (MIT); Regina REXX " SCRIPACK_REGINA_VERSION_TEXT        \
  " (LGPL-2.0-or-later); GNU C Library " SCRIPACK_TEXT(__GLIBC__) "." SCRIPACK_TEXT(            \
      __GLIBC_MINOR__) " (LGPL-2.1-or-later); GCC runtime libraries libstdc++ and "           \
                       "libgcc " SCRIPACK_TEXT(__GNUC__) " (GPL-3.0-or-later WITH "           \
                                                         "GCC-exception-3.1); zstd " ZSTD_VERSION_STRING \
  " (BSD-3-Clause OR GPL-2.0-only); xxHash " SCRIPACK_TEXT(XXH_VERSION_MAJOR) "." SCRIPACK_TEXT( \
      XXH_VERSION_MINOR) "." SCRIPACK_TEXT(XXH_VERSION_RELEASE) " (BSD-2-Clause)"

#define SCRIPACK_IDENTITY SCRIPACK_VERSION_TEXT "\0" SCRIPACK_SETTINGS_TEXT "\0" SCRIPACK_COMPONENTS

// An ELF note as the linker gathers it into a PT_NOTE segment: the sizes and
// type, then the name and the descriptor, each padded to four bytes.
struct RuntimeNote {
  uint32_t name_size;
  uint32_t descriptor_size;
  uint32_t type;
  char name[(sizeof kRuntimeNoteName + 3) & ~3u];
  char descriptor[(sizeof SCRIPACK_IDENTITY + 3) & ~3u];
};

__attribute__((used, retain, section(".note.scripack"), aligned(4)))
const RuntimeNote kRuntimeNote = {sizeof kRuntimeNoteName, sizeof SCRIPACK_IDENTITY,
                                  kRuntimeNoteType, "scripack", SCRIPACK_IDENTITY};

}  // namespace

int main() { return RunRexxExe(kExeVersion); }
