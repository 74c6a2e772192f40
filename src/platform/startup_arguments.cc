#include "platform/startup_arguments.h"

namespace {

int g_argument_count = 0;
char* const* g_arguments = nullptr;

// The C library calls each start-up constructor with main's three arguments.
__attribute__((constructor)) void KeepStartupArguments(int argc, char** argv, char**) {
  g_argument_count = argv == nullptr ? 0 : argc;
  g_arguments = argv;
}

}  // namespace

int StartupArgumentCount() { return g_argument_count; }

char* const* StartupArguments() { return g_arguments; }
